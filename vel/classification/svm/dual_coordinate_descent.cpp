// Sweeps of dual coordinate descent for the squared hinge loss.

#include "vel/classification/svm/dual_coordinate_descent.h"

#include <algorithm>
#include <cmath>

namespace tavex::vel::classification::svm {
namespace {

// Minimises the squared-hinge dual one alpha at a time, over flat copies of the samples. The
// constructor sets up the state and sweep then visits each sample once in random order.
// Throughout, weights_ equals the sum of label times alpha times sample, so a margin costs one
// sparse dot product. The labels, alphas and weights are the caller's vectors, held by reference,
// and must outlive the object.
constexpr float kStartAlpha = 1e-8f;
constexpr double kDiagonal = 0.5;
constexpr std::size_t kPrefetchAhead = 8;

// The largest stored value, or 0: negative values never raise it.
float largestValue(const FlatSamples& samples) {
  float largest = 0.0f;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    for (const FlatEntry& entry : samples[i]) largest = std::max(largest, entry.value);
  }
  return largest;
}

}  // namespace

DualCoordinateDescent::DualCoordinateDescent(FlatSamples samples, const std::vector<float>& labels,
                                             const std::pair<float, float>& costs, bool scale,
                                             std::vector<float>& alphas,
                                             std::vector<float>& weights)
    : samples_(std::move(samples)),
      labels_(labels),
      costs_(costs),
      alphas_(alphas),
      weights_(weights),
      diagonal_(samples_.size(), 0.0f),
      order_(samples_.size()) {
  const std::size_t n = samples_.size();
  std::fill(weights_.begin(), weights_.end(), 0.0f);
  weights_.resize(std::max(weights_.size(), samples_.dimension()), 0.0f);
  const float largest = scale ? largestValue(samples_) : 0.0f;
  // Skipped when no value is positive, which also avoids dividing by zero. Only the largest value
  // sets the divisor, so -4 and 2 become -2 and 1.
  if (largest > 0.0f) {
    for (std::size_t i = 0; i < n; ++i) {
      for (FlatEntry& entry : samples_.mutableSample(i)) entry.value /= largest;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    // alphas_ is indexed without being resized, so the caller must supply one slot per sample. The
    // squared norms are taken after the scaling, because the steps use the scaled values.
    alphas_[i] = kStartAlpha;
    for (const FlatEntry& entry : samples_[i]) diagonal_[i] += entry.value * entry.value;
    addScaled(samples_[i], labels_[i] * alphas_[i], weights_);
    order_[i] = i;
  }
}

double DualCoordinateDescent::sweep(SweepOrder& random) {
  const std::size_t n = samples_.size();
  double violation = 0.0;
  // A Fisher-Yates shuffle: position s swaps with a random position from s to n - 1, starting from
  // the previous sweep's order.
  for (std::size_t s = 0; s < n; ++s) std::swap(order_[s], order_[s + random.below(n - s)]);
  for (std::size_t s = 0; s < n; ++s) {
    const std::size_t i = order_[s];
    // The samples come in random order: fetch those just ahead while this one is worked on.
    if (s + 2 * kPrefetchAhead < n) samples_.prefetchBounds(order_[s + 2 * kPrefetchAhead]);
    if (s + kPrefetchAhead < n) {
      const std::size_t ahead = order_[s + kPrefetchAhead];
      samples_.prefetch(ahead);
      __builtin_prefetch(&alphas_[ahead]);
      __builtin_prefetch(&labels_[ahead]);
      __builtin_prefetch(&diagonal_[ahead]);
    }
    const double cost = costOf(labels_[i], costs_);
    const double margin = labels_[i] * dot<double, float>(samples_[i], weights_);
    const double old = alphas_[i];
    const double q = diagonal_[i];
    // The exact minimiser along alpha_i: old - (margin - 1 + 0.5 old) / (q + 0.5).
    double updated = std::min(cost, 2.0 * (1.0 - margin + q * old) / (2.0 * q + 1.0));
    if (updated < 0.0) {
      updated = 0.0;
    } else if (updated < cost) {
      // The gradient at the old alpha. Alphas clipped to 0 or to the cost do not count, so a sweep
      // that clips all of them returns 0.
      violation = std::max(violation, std::fabs(margin - 1.0 + kDiagonal * old));
    }
    alphas_[i] = static_cast<float>(updated);
    const float delta = static_cast<float>(updated - old);
    // Applied at once, so that the next sample in this sweep already sees the new weights.
    addScaled(samples_[i], labels_[i] * delta, weights_);
  }
  return violation;
}

}  // namespace tavex::vel::classification::svm
