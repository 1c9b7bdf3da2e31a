/*
 * Ranks a network's outputs by finding the highest score and then the highest of the others.
 */
#include "engine/text/network/scores.h"

namespace eqpx {

Ranking argmax_scores(std::span<const double> scores) {
  constexpr double kRuledOut = -999999;  // A score this low is nobody's runner-up.
  const auto [best, best_score] = argmax_with_value(scores);
  if (scores.size() < 2) return {best, best, best_score, best_score};

  int second = best;
  double second_score = kRuledOut;
  for (int i = 0; i < std::ssize(scores); ++i) {
    // Strictly greater, so the first of equal scores stays: 0.25, 0.75, 0.5 gives best 1, second
    // 2, margin 0.25.
    if (i != best && scores[i] > second_score) {
      second = i;
      second_score = scores[i];
    }
  }
  return {best, second, best_score, best_score - scores[second]};
}

}  // namespace eqpx
