// The scoring form of a MultiModel: per class the negated threshold, and per feature index the
// classes that weigh it. A sparse sample then costs its entries times the classes at each.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "vel/classification/svm/multi_model.h"

namespace tavex::vel::classification::svm {

using ClassWeight = std::pair<std::size_t, float>;  // (class index, weight)
using FeatureTable = std::vector<std::vector<ClassWeight>>;

class CompactMultiModel {
 public:
  // Weights of this magnitude or less are left out: the single-precision epsilon, 2^-23.
  static constexpr float kWeightFloor = 1.1920929e-07f;

  CompactMultiModel() = default;
  // Throws as setModel does.
  explicit CompactMultiModel(const MultiModel& model) { setModel(model); }

  // Throws [01009] for a model without classes, leaving this one as it was, and [01010] for
  // classes of different dimensions, after which this model must be set again.
  void setModel(const MultiModel& model);

  void setName(const std::string& name) { m_name = name; }
  const std::string& getName() const { return m_name; }
  std::string& getName() { return m_name; }
  void setThresholds(const std::vector<float>& thresholds) { m_thresholds = thresholds; }
  const std::vector<float>& getThresholds() const { return m_thresholds; }
  void setFeatures(FeatureTable& features) { m_features = features; }
  const FeatureTable& getFeatures() const { return m_features; }

 private:
  std::string m_name;
  std::vector<float> m_thresholds;  // -b of each class; 0 for a class without support vectors
  FeatureTable m_features;          // classes ascending in each entry
};

}  // namespace tavex::vel::classification::svm
