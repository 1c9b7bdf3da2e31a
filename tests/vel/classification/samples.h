// Small labelled sample sets for the trainers.
#pragma once

#include <boost/numeric/ublas/vector_sparse.hpp>
#include <initializer_list>
#include <utility>
#include <vector>

#include "vel/classification/svm/binary_model.h"

namespace tavex::vel::classification::svm {

// A sparse vector of `size` from (index, value) pairs.
inline FeatureVector sparse(std::size_t size,
                            std::initializer_list<std::pair<std::size_t, float>> entries) {
  FeatureVector vector(size);
  for (const auto& [index, value] : entries) vector.insert_element(index, value);
  return vector;
}

// x = (2) labelled +1 and x = (-2) labelled -1.
struct TwoPoints {
  std::vector<FeatureVector> features{sparse(1, {{0, 2.0f}}), sparse(1, {{0, -2.0f}})};
  std::vector<float> labels{1.0f, -1.0f};
  std::pair<float, float> costs{1.0f, 1.0f};
};

inline float weightOf(const BinaryModel& model) {
  const std::vector<float> weights = model.getWeights();
  return weights.empty() ? 0.0f : weights[0];
}

// Three classes, each with its own pair of indexes, four samples each.
struct ThreeClasses {
  ThreeClasses() {
    for (std::size_t c = 0; c < 3; ++c) {
      for (int k = 0; k < 4; ++k) {
        const float jitter = 0.1f * static_cast<float>(k);
        features.push_back(
            sparse(7, {{2 * c, 1.0f + jitter}, {2 * c + 1, 1.0f - jitter}, {6, 0.5f}}));
        std::vector<float> row(3, -1.0f);
        row[c] = 1.0f;
        labels.push_back(row);
        classes.push_back(c);
      }
    }
  }
  std::vector<FeatureVector> features;
  std::vector<std::vector<float>> labels;
  std::vector<std::size_t> classes;
  std::vector<std::pair<float, float>> costs{3, {1.0f, 1.0f}};
};

}  // namespace tavex::vel::classification::svm
