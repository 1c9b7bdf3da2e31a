// What the two-class trainers share: the checks of their input, and a flat copy of the samples
// whose dot products and updates walk one array instead of uBLAS's map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "vel/classification/svm/binary_model.h"

namespace tavex::vel::classification::svm {

// The single-precision epsilon, 2^-23: smaller costs and alphas count as none.
inline constexpr float kFloatEpsilon = 1.1920929e-07f;

enum class ClassCheck { BothClasses, None };

// Throws, in this order: [01003] for no samples or labels, [01005] for counts that differ, with
// `BothClasses` [01011] without a label 1 and [01012] without a label -1, then [01001] for a cost
// below 2^-23.
void checkTrainingInput(const std::vector<FeatureVector>& features,
                        const std::vector<float>& labels, const std::pair<float, float>& costs,
                        ClassCheck classes);

// The cost of a sample with this label.
inline float costOf(float label, const std::pair<float, float>& costs) {
  return label > 0 ? costs.first : costs.second;
}

struct FlatEntry {
  std::uint32_t index;  // half the bytes of a size_t keeps twice the entries in the caches
  float value;
};

// The samples' stored entries, sample after sample, in index order.
class FlatSamples {
 public:
  // Throws [01010] for an index at or beyond the first sample's size, or a size beyond 2^32.
  explicit FlatSamples(const std::vector<FeatureVector>& features);

  std::size_t size() const { return m_starts.size() - 1; }
  // The dimension: the declared size of the first sample.
  std::size_t dimension() const { return m_dimension; }
  std::span<const FlatEntry> operator[](std::size_t i) const {
    return {m_entries.data() + m_starts[i], m_entries.data() + m_starts[i + 1]};
  }
  // Hints for walks in random order: first where a sample lies, then the sample itself.
  void prefetchBounds(std::size_t i) const { __builtin_prefetch(m_starts.data() + i); }
  void prefetch(std::size_t i) const {
    constexpr std::size_t kLineBytes = 64;
    const auto sample = (*this)[i];
    const auto* bytes = reinterpret_cast<const char*>(sample.data());
    for (std::size_t at = 0; at < sample.size_bytes(); at += kLineBytes) {
      __builtin_prefetch(bytes + at);
    }
  }
  std::span<FlatEntry> mutableSample(std::size_t i) {
    return {m_entries.data() + m_starts[i], m_entries.data() + m_starts[i + 1]};
  }

 private:
  std::vector<FlatEntry> m_entries;
  std::vector<std::size_t> m_starts;  // one more than there are samples
  std::size_t m_dimension;
};

// w.x over the stored entries: each product in `Product`'s precision, the sum in `Sum`'s.
template <class Sum, class Product = Sum, class Weight>
Sum dot(std::span<const FlatEntry> x, const std::vector<Weight>& w) {
  Sum sum = 0;
  for (const FlatEntry& entry : x) {
    sum += static_cast<Product>(w[entry.index]) * static_cast<Product>(entry.value);
  }
  return sum;
}

// w += factor x, in the weights' precision.
template <class Weight>
void addScaled(std::span<const FlatEntry> x, Weight factor, std::vector<Weight>& w) {
  for (const FlatEntry& entry : x) w[entry.index] += entry.value * factor;
}

// x.y of two samples, over the indexes that both store; in single precision.
float sparseDot(std::span<const FlatEntry> x, std::span<const FlatEntry> y);

// The starting alphas of a dual solver: the preset ones when there is one per sample, else zeros.
std::vector<float> startingAlphas(const std::vector<float>& presetAlphas, std::size_t samples);

// w = sum of alpha_i y_i x_i over the samples whose alpha is above 2^-23.
std::vector<float> weightsOfAlphas(const FlatSamples& samples, const std::vector<float>& labels,
                                   const std::vector<float>& alphas);

// The support vectors (alpha_i y_i, x_i) of the samples whose alpha is at least 2^-23.
void appendSupportVectors(const std::vector<FeatureVector>& features,
                          const std::vector<float>& labels, const std::vector<float>& alphas,
                          BinaryModel& model);

}  // namespace tavex::vel::classification::svm
