// The sweeps of the squared-hinge dual coordinate trainer over flat samples. Each coordinate
// step is the exact minimiser of the dual along one alpha (with 0.5 on the diagonal), clipped to
// the box [0, cost].
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "vel/classification/svm/training_set.h"

namespace tavex::vel::classification::svm {

// The generator of the sweeps' orders, apart from the process's rand.
class SweepOrder {
 public:
  explicit SweepOrder(std::uint64_t seed) : state_(seed) {}
  // Uniform in [0, range), for a range below 2^32.
  std::size_t below(std::size_t range) {
    return static_cast<std::size_t>((next() * static_cast<std::uint64_t>(range)) >> 32);
  }

 private:
  // The upper half of a SplitMix64 step.
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return (z ^ (z >> 31)) >> 32;
  }
  std::uint64_t state_;
};

class DualCoordinateDescent {
 public:
  // Starts every alpha at 1e-8. With `scale`, every value is divided by the largest value of
  // the samples, when that is positive. `alphas` and `weights` receive the run's state.
  DualCoordinateDescent(FlatSamples samples, const std::vector<float>& labels,
                        const std::pair<float, float>& costs, bool scale,
                        std::vector<float>& alphas, std::vector<float>& weights);

  // One sweep over every alpha in a fresh random order. Returns the largest violation of the
  // optimality conditions among the alphas that end inside their box.
  double sweep(SweepOrder& random);

 private:
  FlatSamples samples_;
  const std::vector<float>& labels_;
  std::pair<float, float> costs_;
  std::vector<float>& alphas_;
  std::vector<float>& weights_;
  std::vector<float> diagonal_;
  std::vector<unsigned long> order_;
};

}  // namespace tavex::vel::classification::svm
