// Input checks and flat samples of the two-class trainers.

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "vel/classification/svm/errors.h"
#include "vel/classification/svm/training_set.h"

namespace tavex::vel::classification::svm {

void checkTrainingInput(const std::vector<FeatureVector>& features,
                        const std::vector<float>& labels, const std::pair<float, float>& costs,
                        ClassCheck classes) {
  // An empty set is refused before the counts are compared, so features without labels report
  // missing data rather than a count mismatch.
  if (features.empty() || labels.empty()) throw std::runtime_error(errors::kEmptyData);
  if (features.size() != labels.size()) throw std::runtime_error(errors::kLabelCount);
  if (classes == ClassCheck::BothClasses) {
    // Labels are compared exactly, so a label of 0.5 satisfies neither search.
    if (std::find(labels.begin(), labels.end(), 1.0f) == labels.end()) {
      throw std::runtime_error(errors::kNoPositives);
    }
    if (std::find(labels.begin(), labels.end(), -1.0f) == labels.end()) {
      throw std::runtime_error(errors::kNoNegatives);
    }
  }
  // A zero cost is refused along with negative ones.
  if (costs.first < kFloatEpsilon || costs.second < kFloatEpsilon) {
    throw std::runtime_error(errors::kNegativeCosts);
  }
}

FlatSamples::FlatSamples(const std::vector<FeatureVector>& features)
    : m_dimension(features.empty() ? 0 : features.front().size()) {
  // Entries keep their index in 32 bits. With this bound and the index check below, the narrowing
  // cast cannot lose anything.
  if (m_dimension > std::numeric_limits<std::uint32_t>::max()) {
    throw std::runtime_error(errors::kInconsistentModel);
  }
  std::size_t total = 0;
  for (const FeatureVector& x : features) total += x.nnz();
  m_entries.reserve(total);
  m_starts.reserve(features.size() + 1);
  // Each sample runs from its own start to the next one's. Samples with 2, 0 and 3 entries give
  // the starts 0, 2, 2, 5, so the second is an empty span and the last needs no special case.
  m_starts.push_back(0);
  for (const FeatureVector& x : features) {
    for (auto entry = x.begin(); entry != x.end(); ++entry) {
      // The trainers' weights span the first sample's size; larger indexes would write past them.
      if (entry.index() >= m_dimension) throw std::runtime_error(errors::kInconsistentModel);
      m_entries.push_back({static_cast<std::uint32_t>(entry.index()), *entry});
    }
    m_starts.push_back(m_entries.size());
  }
}

// Merges the two samples by stepping past the smaller index, which needs both in ascending index
// order. For x = {1: 2, 4: 3} and y = {4: 5, 7: 1}, index 1 is skipped, index 4 adds 3 * 5, and x
// is exhausted, giving 15.
float sparseDot(std::span<const FlatEntry> x, std::span<const FlatEntry> y) {
  float sum = 0.0f;
  auto a = x.begin();
  auto b = y.begin();
  while (a != x.end() && b != y.end()) {
    if (a->index < b->index) {
      ++a;
    } else if (b->index < a->index) {
      ++b;
    } else {
      sum += a->value * b->value;
      ++a;
      ++b;
    }
  }
  return sum;
}

std::vector<float> startingAlphas(const std::vector<float>& presetAlphas, std::size_t samples) {
  // Presets of the wrong length are dropped without an error.
  return presetAlphas.size() == samples ? presetAlphas : std::vector<float>(samples, 0.0f);
}

std::vector<float> weightsOfAlphas(const FlatSamples& samples, const std::vector<float>& labels,
                                   const std::vector<float>& alphas) {
  std::vector<float> weights(samples.dimension(), 0.0f);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // The sample's indexes stay inside `weights`, because the FlatSamples constructor refused
    // those at or beyond the dimension.
    if (alphas[i] > kFloatEpsilon) addScaled(samples[i], alphas[i] * labels[i], weights);
  }
  return weights;
}

void appendSupportVectors(const std::vector<FeatureVector>& features,
                          const std::vector<float>& labels, const std::vector<float>& alphas,
                          BinaryModel& model) {
  auto& vectors = model.getSupportVectors();
  for (std::size_t i = 0; i < features.size(); ++i) {
    // The label's sign goes into the coefficient: alpha 0.5 with label -1 is stored as -0.5.
    // Vectors already in the model stay.
    if (alphas[i] >= kFloatEpsilon) vectors.emplace_back(alphas[i] * labels[i], features[i]);
  }
}

}  // namespace tavex::vel::classification::svm
