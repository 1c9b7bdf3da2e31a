// Decision values of two-class models: w.x - threshold for each sample, uncalibrated.
#pragma once

#include <vector>

#include "vel/classification/svm/binary_model.h"

namespace tavex::vel::classification::svm {

class BinaryClassifier {
 public:
  virtual void setModel(const BinaryModel& model) = 0;
  virtual float classify(const FeatureVector& sample) const = 0;
  virtual float classify(const std::vector<float>& sample) const = 0;
  virtual std::vector<float> classify(const std::vector<FeatureVector>& samples) const = 0;
  virtual ~BinaryClassifier() = default;
};

// Keeps the dense weights of one linear model.
class LinearBinaryClassifier : public BinaryClassifier {
 public:
  LinearBinaryClassifier() = default;
  explicit LinearBinaryClassifier(const BinaryModel& model) {
    LinearBinaryClassifier::setModel(model);
  }

  // Throws [01009] for a model without support vectors, and then keeps the previous one.
  void setModel(const BinaryModel& model) override;
  void setWeights(const std::vector<float>& weights) { m_weights = weights; }

  // Entries beyond the weights are not read; missing ones count 0.
  float classify(const FeatureVector& sample) const override;
  float classify(const std::vector<float>& sample) const override;
  // Through the sparse form, so that an override of it changes this one too.
  std::vector<float> classify(const std::vector<FeatureVector>& samples) const override;

  const std::vector<float>& getWeights() const { return m_weights; }
  float getThreshold() const { return m_threshold; }

 private:
  float m_threshold = 0.0f;
  std::vector<float> m_weights;
};

}  // namespace tavex::vel::classification::svm
