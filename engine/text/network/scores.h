// What a network says about one character, and how the best readings are picked from it.
#pragma once

#include <algorithm>
#include <array>
#include <span>

namespace eqpx {

inline constexpr int kMaxNetworkOutputs = 80;

// One score in 0..1 per output, in the order of the network's alphabet. The outputs are
// independent: junk scores low on all of them. Converts to std::span.
class Scores {
 public:
  using value_type = double;
  using const_iterator = const double*;

  Scores() = default;
  explicit Scores(int count) : count_(count) {}

  int size() const { return count_; }
  double& operator[](int output) { return values_[output]; }
  double operator[](int output) const { return values_[output]; }
  double* begin() { return values_.data(); }
  double* end() { return values_.data() + count_; }
  const double* begin() const { return values_.data(); }
  const double* end() const { return values_.data() + count_; }

 private:
  std::array<double, kMaxNetworkOutputs> values_{};
  int count_ = 0;
};

struct Ranking {
  int best = 0;    // The first of the highest scores.
  int second = 0;  // The first of the highest others; `best` when there is no other.
  double best_score = 0;
  double margin = 0;  // Best minus second; a lone score is its own margin.
};

Ranking argmax_scores(std::span<const double> scores);

struct Maximum {
  int index = 0;
  double value = 0;
};

// The first of the highest values; {0, 0} when there are none.
inline Maximum argmax_with_value(std::span<const double> values) {
  if (values.empty()) return {};
  const auto highest = std::max_element(values.begin(), values.end());
  return {static_cast<int>(highest - values.begin()), *highest};
}

}  // namespace eqpx
