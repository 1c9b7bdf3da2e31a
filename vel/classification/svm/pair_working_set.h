// The bookkeeping that the pairwise dual solvers share: the ordered set of interior samples
// and the extreme scores b_up (smallest over the "up" samples) and b_low (largest over the "low"
// samples). Which samples count as up or low, and what the score is, is each solver's own.
#pragma once

#include <cstddef>
#include <limits>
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

  // Whether the extremes still leave a pair worth a step.
  bool violated(float tolerance) const { return low.value - (tolerance + tolerance) >= up.value; }

  std::set<std::size_t> interior;
  Extreme up{0, kLargest};
  Extreme low{0, -kLargest};
};

// The outer loop of both solvers: a pass over every sample, then steps on the extreme pair as
// long as they violate, and so on until a pass over every sample changes nothing.
// `examine(i)` and `step(i1, i2)` return whether they moved the pair. A negative `maxPasses`
// sets no limit; otherwise it also bounds the steps of a pass, maxPasses for each sample.
template <class Examine, class Step>
void runPairPasses(std::size_t samples, PairWorkingSet& set, float tolerance, long maxPasses,
                   Examine&& examine, Step&& step) {
  bool examineAll = true;
  for (long pass = 0; maxPasses < 0 || pass < maxPasses; ++pass) {
    if (examineAll) {
      std::size_t changed = 0;
      for (std::size_t i = 0; i < samples; ++i) changed += examine(i) ? 1 : 0;
      if (changed == 0) return;
      examineAll = false;
    } else {
      bool moved = true;
      for (long steps = 0; moved && set.violated(tolerance); ++steps) {
        if (maxPasses >= 0 && steps >= maxPasses * static_cast<long>(samples + 1)) return;
        moved = step(set.up.index, set.low.index);
      }
      examineAll = true;
    }
  }
}

}  // namespace tavex::vel::classification::svm
