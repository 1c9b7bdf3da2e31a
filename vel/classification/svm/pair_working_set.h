// The bookkeeping that the pairwise dual solvers share: the ordered set of interior samples
// and the extreme scores b_up (smallest over the "up" samples) and b_low (largest over the "low"
// samples). Which samples count as up or low, and what the score is, is each solver's own.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <set>

namespace tavex::vel::classification::svm {

struct Extreme {
  std::size_t index;
  float value;
};

class PairWorkingSet {
 public:
  static constexpr float kLargest = std::numeric_limits<float>::max();

  // Only the values: the indexes stay until a sample is offered.
  void resetExtremes() {
    up.value = kLargest;
    low.value = -kLargest;
  }

  // Strict comparisons: of equal scores the first offered stays.
  void offer(std::size_t i, float score, bool inUp, bool inLow) {
    if (inUp && score < up.value) up = {i, score};
    if (inLow && score > low.value) low = {i, score};
  }

  void place(std::size_t i, bool isInterior) {
    interior.erase(i);
    if (isInterior) interior.insert(i);
  }

  // The bias: halfway between the extremes.
  float threshold() const { return (up.value + low.value) * 0.5f; }

  // The partner of a sample whose score violates an extreme by more than twice the tolerance:
  // the other extreme, or for an interior sample the one it violates more. None without a
  // violation.
  std::optional<std::size_t> partnerOf(float score, bool inUp, bool inLow, bool isInterior,
                                       float tolerance) const {
    const float margin = 2 * tolerance;
    const bool upViolates = inUp && low.value - score > margin;
    const bool lowViolates = inLow && score - up.value > margin;
    if (!upViolates && !lowViolates) return std::nullopt;
    if (isInterior) return low.value - score > score - up.value ? low.index : up.index;
    return upViolates ? low.index : up.index;
  }

  // After a step: the extremes found afresh over the pair, then the interior samples.
  template <class Offer>
  void reoffer(std::size_t i1, std::size_t i2, Offer&& offer) {
    resetExtremes();
    offer(i1);
    offer(i2);
    for (const std::size_t i : interior) offer(i);
  }

  // Whether the extremes still leave a pair worth a step.
  bool violated(float tolerance) const { return low.value - (tolerance + tolerance) >= up.value; }

  std::set<std::size_t> interior;
  Extreme up{0, kLargest};
  Extreme low{0, -kLargest};
};

// The outer loop of both solvers: a pass over every sample, then steps on the extreme pair as
// long as they violate, and so on until a pass over every sample changes nothing. The run's
// `examine(i, tolerance)` and `step(i1, i2)` return whether they moved the pair; `size()` and
// `set()` give its sample count and working set. A negative `maxPasses` sets no limit; otherwise
// it also bounds the steps of a pass, maxPasses for each sample.
template <class Run>
void runPairPasses(Run& run, float tolerance, long maxPasses) {
  const std::size_t samples = run.size();
  PairWorkingSet& set = run.set();
  bool examineAll = true;
  for (long pass = 0; maxPasses < 0 || pass < maxPasses; ++pass) {
    if (examineAll) {
      std::size_t changed = 0;
      for (std::size_t i = 0; i < samples; ++i) changed += run.examine(i, tolerance) ? 1 : 0;
      if (changed == 0) return;
      examineAll = false;
    } else {
      bool moved = true;
      for (long steps = 0; moved && set.violated(tolerance); ++steps) {
        if (maxPasses >= 0 && steps >= maxPasses * static_cast<long>(samples + 1)) return;
        moved = run.step(set.up.index, set.low.index);
      }
      examineAll = true;
    }
  }
}

}  // namespace tavex::vel::classification::svm
