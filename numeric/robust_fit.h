// What the robust fits of lines, parabolas and surfaces share.
//
// Every point carries a class label. Class 1 is fitted by least squares, and its worst point is
// moved into the next class until all that remain lie within a threshold of the model. The points
// so dropped are fitted the same way as class 2, and so on up to class 9. The best class wins.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace numeric {

inline constexpr int kFirstFitClass = 1;
inline constexpr int kLastFitClass = 9;
inline constexpr int kMinConsensusPercent = 30;  // Of all points, for a model to be accepted.

enum class FitOutcome {
  kFitted,
  kTooFewPoints,  // Nothing was tried.
  kNoConsensus,   // No model holds 30 percent of the points.
  kSingular,      // The equations of a class have no solution: an error to most callers.
};

struct RobustFit {
  FitOutcome outcome = FitOutcome::kTooFewPoints;
  int first = 0;    // Index of the first input point in the winning class.
  int last = 0;     // Index of the last one.
  int support = 0;  // Number of points in it.

  bool valid() const { return outcome == FitOutcome::kFitted; }
};

struct WorstPoint {
  int index = 0;
  double error = 0;
};

// The first point of the class with the largest error; empty if none is above the threshold.
template <typename Points, typename Error>
std::optional<WorstPoint> find_worst_point(int label, const Points& points, double threshold,
                                           Error error_of) {
  WorstPoint worst{-1, threshold};
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    if (points[i].label != label) continue;
    if (const double error = error_of(points[i]); error > worst.error) worst = {i, error};
  }
  return worst.index < 0 ? std::nullopt : std::optional(worst);
}

// Declares the class the winner of a fit.
template <typename Points>
RobustFit describe_class(int label, const Points& points) {
  RobustFit fit{FitOutcome::kFitted};
  for (int i = 0; i < static_cast<int>(points.size()); ++i) {
    if (points[i].label != label) continue;
    if (fit.support++ == 0) fit.first = i;
    fit.last = i;
  }
  return fit;
}

// Truncated; 0 of nothing.
constexpr int percent_of(int64_t part, std::size_t whole) {
  return whole == 0 ? 0 : static_cast<int>(100 * part / static_cast<int64_t>(whole));
}

}  // namespace numeric
