// Decision values of multi-class models: one score per class, in class order, positive for the
// class. Choosing and ranking classes is the caller's.
#pragma once

#include <vector>

#include "vel/classification/svm/compact_multi_model.h"

namespace tavex::vel::classification::svm {

class MultiClassifier {
 public:
  virtual void setModel(const MultiModel& model) = 0;
  virtual std::vector<float> classify(const FeatureVector& sample) const = 0;
  virtual std::vector<std::vector<float>> classify(
      const std::vector<FeatureVector>& samples) const = 0;
  virtual ~MultiClassifier() = default;
};

// Scores over the feature-major table of a CompactMultiModel.
class LinearMultiClassifier : public MultiClassifier {
 public:
  LinearMultiClassifier() = default;
  // Throws as CompactMultiModel::setModel does.
  explicit LinearMultiClassifier(const MultiModel& model) {
    LinearMultiClassifier::setModel(model);
  }
  explicit LinearMultiClassifier(const CompactMultiModel& model) : m_model(model) {}

  void setModel(const MultiModel& model) override { m_model.setModel(model); }
  void setModel(const CompactMultiModel& model) { m_model = model; }

  // Throws [01009] without a model. Indexes beyond the model's dimension weigh nothing.
  std::vector<float> classify(const FeatureVector& sample) const override;
  // The sample must be as long as the model's dimension: "Model and features differ in length".
  std::vector<float> classify(const std::vector<float>& sample) const;
  std::vector<std::vector<float>> classify(
      const std::vector<FeatureVector>& samples) const override;

  const CompactMultiModel& getModel() const { return m_model; }

 private:
  CompactMultiModel m_model;
};

}  // namespace tavex::vel::classification::svm
