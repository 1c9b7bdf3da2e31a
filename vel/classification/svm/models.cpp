// The weights of a two-class model and the compaction of a multi-class one.

#include <cmath>
#include <stdexcept>

#include "vel/classification/svm/binary_model.h"
#include "vel/classification/svm/compact_multi_model.h"
#include "vel/classification/svm/errors.h"

namespace tavex::vel::classification::svm {

// Turns the support vectors of linear models into plain weights and regroups them by feature.
// getWeights adds up alpha times vector for one class; setModel calls it for each class that has
// support vectors and files the larger weights under their feature, paired with the class index.
// Sizes must agree within a class and across classes.
std::vector<float> BinaryModel::getWeights() const {
  if (m_supportVectors.empty()) return {};
  const std::size_t dimension = m_supportVectors.front().second.size();
  std::vector<float> weights(dimension, 0.0f);
  for (const auto& [alpha, vector] : m_supportVectors) {
    // A vector of another size could hold indexes beyond the weights.
    if (vector.size() != dimension) throw std::runtime_error(errors::kInconsistentModel);
    for (auto entry = vector.begin(); entry != vector.end(); ++entry) {
      weights[entry.index()] += alpha * *entry;
    }
  }
  return weights;
}

void BinaryModel::clear() {
  // Assigning a fresh model resets every field, so the two settings that outlive a clear are saved
  // first.
  const auto priors = m_priors;
  const auto originalCosts = m_originalCosts;
  *this = BinaryModel();
  m_priors = priors;
  m_originalCosts = originalCosts;
}

void CompactMultiModel::setModel(const MultiModel& model) {
  const auto& classes = model.getBinaryModels();
  if (classes.empty()) throw std::runtime_error(errors::kEmptyModel);
  m_name = model.getName();
  m_features.clear();
  m_thresholds.assign(classes.size(), 0.0f);
  for (std::size_t c = 0; c < classes.size(); ++c) {
    if (classes[c].getSupportVectors().empty()) continue;
    // The sign turns, so the stored value is a bias to add: a threshold of 0.5 is kept as -0.5.
    // Classes skipped above keep 0.
    m_thresholds[c] = -classes[c].getThreshold();
    const std::vector<float> weights = classes[c].getWeights();
    // The first class with support vectors fixes the dimension for the rest.
    if (m_features.empty()) m_features.resize(weights.size());
    if (weights.size() != m_features.size()) {
      throw std::runtime_error(errors::kInconsistentModel);
    }
    for (std::size_t d = 0; d < weights.size(); ++d) {
      // Classes are visited in ascending order, so the entries of each feature are sorted by class
      // index.
      if (std::fabs(weights[d]) > kWeightFloor) m_features[d].emplace_back(c, weights[d]);
    }
  }
}

}  // namespace tavex::vel::classification::svm
