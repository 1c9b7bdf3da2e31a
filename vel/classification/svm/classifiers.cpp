// Scoring with linear two-class and multi-class models, in single precision.

#include <algorithm>
#include <stdexcept>

#include "vel/classification/svm/binary_classifier.h"
#include "vel/classification/svm/errors.h"
#include "vel/classification/svm/multi_classifier.h"

namespace tavex::vel::classification::svm {

// The weights are computed before anything is assigned, so an exception from getWeights also
// leaves the old weights and threshold together.
void LinearBinaryClassifier::setModel(const BinaryModel& model) {
  if (model.getSupportVectors().empty()) throw std::runtime_error(errors::kEmptyModel);
  m_weights = model.getWeights();
  m_threshold = model.getThreshold();
}

// Costs one step per stored entry. With weights {0.5, -1} and threshold 0.25, entries 2 at index 0
// and 3 at index 5 score 0.5 * 2 - 0.25 = 0.75; index 5 is skipped.
float LinearBinaryClassifier::classify(const FeatureVector& sample) const {
  float sum = 0.0f;
  for (auto entry = sample.begin(); entry != sample.end(); ++entry) {
    if (entry.index() < m_weights.size()) sum += m_weights[entry.index()] * *entry;
  }
  return sum - m_threshold;
}

float LinearBinaryClassifier::classify(const std::vector<float>& sample) const {
  // The shorter length bounds the loop, so samples of any length are accepted.
  const std::size_t read = std::min(m_weights.size(), sample.size());
  float sum = 0.0f;
  for (std::size_t i = 0; i < read; ++i) sum += m_weights[i] * sample[i];
  return sum - m_threshold;
}

std::vector<float> LinearBinaryClassifier::classify(
    const std::vector<FeatureVector>& samples) const {
  std::vector<float> scores;
  scores.reserve(samples.size());
  for (const FeatureVector& sample : samples) scores.push_back(classify(sample));
  return scores;
}

// Starts from the stored thresholds, which are already negated, and adds to the classes listed
// under each entry's index. Class indices in the table must therefore lie within the thresholds.
std::vector<float> LinearMultiClassifier::classify(const FeatureVector& sample) const {
  const FeatureTable& table = m_model.getFeatures();
  if (table.empty()) throw std::runtime_error(errors::kEmptyModel);
  std::vector<float> scores = m_model.getThresholds();
  for (auto entry = sample.begin(); entry != sample.end(); ++entry) {
    // Indices beyond the table carry no weight for any class.
    if (entry.index() >= table.size()) continue;
    const float value = *entry;
    for (const auto& [c, weight] : table[entry.index()]) scores[c] = weight * value + scores[c];
  }
  return scores;
}

// Unlike the sparse form, this one insists on the exact length and throws otherwise.
std::vector<float> LinearMultiClassifier::classify(const std::vector<float>& sample) const {
  const FeatureTable& table = m_model.getFeatures();
  if (sample.size() != table.size()) throw std::runtime_error(errors::kLengthMismatch);
  std::vector<float> scores = m_model.getThresholds();
  for (std::size_t d = 0; d < sample.size(); ++d) {
    for (const auto& [c, weight] : table[d]) scores[c] = weight * sample[d] + scores[c];
  }
  return scores;
}

// An empty model throws here only once there is a sample to score; without samples the result is
// empty.
std::vector<std::vector<float>> LinearMultiClassifier::classify(
    const std::vector<FeatureVector>& samples) const {
  std::vector<std::vector<float>> scores;
  scores.reserve(samples.size());
  for (const FeatureVector& sample : samples) scores.push_back(classify(sample));
  return scores;
}

}  // namespace tavex::vel::classification::svm
