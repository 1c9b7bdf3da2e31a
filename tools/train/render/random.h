// The seeded source of all chance in training.
#pragma once

#include <cmath>
#include <cstdint>
#include <iterator>
#include <opencv2/core.hpp>
#include <string_view>

namespace train {

// Folds the name into the generator's state byte by byte, so equal names repeat the same sequence.
// Each draw advances that state, and a copy replays what follows.
class Random {
 public:
  // Each name starts its own sequence.
  explicit Random(std::string_view name) {
    for (char c : name) state_.state = (state_.state ^ static_cast<uint8_t>(c)) * 0x100000001B3;
  }

  double uniform(double low, double high) { return state_.uniform(low, high); }
  double around(double centre, double reach) { return uniform(centre - reach, centre + reach); }
  // Equal ratios are equally likely: from 11 to 44, half the draws fall below 22. Both bounds must
  // be positive.
  double log_uniform(double low, double high) { return low * std::pow(high / low, uniform(0, 1)); }
  double normal(double deviation) { return state_.gaussian(deviation); }
  bool chance(double probability) { return uniform(0, 1) < probability; }
  int below(size_t count) { return state_.uniform(0, static_cast<int>(count)); }

  // The items must not be empty.
  template <class Items>
  const auto& pick(const Items& items) {
    return items[below(std::size(items))];
  }

 private:
  cv::RNG state_;
};

}  // namespace train
