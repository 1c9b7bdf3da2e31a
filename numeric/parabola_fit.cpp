// The parabola fits of line_fit.h.
#include <algorithm>
#include <cmath>

#include "numeric/labelled_points.h"
#include "numeric/line_fit.h"
#include "numeric/linear_algebra.h"

namespace numeric {
namespace {

// The least-squares sums of one class. They are taken about the class's own middle: fourth powers
// of page coordinates would drown the spread of a few close points in rounding.
class ParabolaSums {
 public:
  ParabolaSums(int label, std::span<const edge_point> points)
      : middle_(std::round(calc_sums(label, points).x)) {
    for (const edge_point& point : points) {
      if (point.label == label) add(point, 1);
    }
  }

  int count() const { return static_cast<int>(powers_[0]); }
  void remove(const edge_point& point) { add(point, -1); }

  std::optional<ParabolaFit> solve() const {
    if (count() == 0) return std::nullopt;
    Matrix<3> matrix;
    std::array<double, 3> right_side;
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        matrix[row][column] = powers_[4 - row - column] / count();
      }
      right_side[row] = weighted_[2 - row] / count();
    }
    const auto solution = solve3equations(matrix, right_side);
    if (!solution) return std::nullopt;
    const auto [a, b, c] = *solution;
    return ParabolaFit{{}, a, b - 2 * a * middle_, (a * middle_ - b) * middle_ + c};
  }

 private:
  void add(const edge_point& point, double weight) {
    for (int power = 0; power < 5; ++power) {
      powers_[power] += weight;
      if (power < 3) weighted_[power] += weight * point.y;
      weight *= point.x - middle_;
    }
  }

  double middle_;
  std::array<double, 5> powers_{};    // Sums of x^n.
  std::array<double, 3> weighted_{};  // Sums of x^n y.
};

// Fits one class, moving its outliers into the next.
ParabolaFit single_parabola_param(int label, std::span<edge_point> points, int min_count,
                                  double threshold) {
  ParabolaSums sums(label, points);
  if (sums.count() <= min_count) return {{FitOutcome::kNoConsensus}};
  for (int centred_at = sums.count();;) {
    std::optional<ParabolaFit> curve = sums.solve();
    if (!curve) return {{FitOutcome::kSingular}};
    const auto worst = find_worst_point(label, points, threshold, [&](const edge_point& point) {
      return std::abs((curve->a * point.x + curve->b) * point.x + curve->c - point.y);
    });
    if (!worst) {
      const bool consensus = sums.count() > min_count &&
                             percent_of(sums.count(), points.size()) >= kMinConsensusPercent;
      if (!consensus) return {{FitOutcome::kNoConsensus}};
      return {describe_class(label, points), curve->a, curve->b, curve->c};
    }
    sums.remove(points[worst->index]);
    ++points[worst->index].label;
    if (2 * sums.count() < centred_at) {
      sums = ParabolaSums(label, points);
      centred_at = sums.count();
    }
  }
}

}  // namespace

ParabolaFit find_line_gradient(std::span<const int> x, std::span<const int> y, int min_count,
                               double threshold) {
  min_count = std::max(min_count, 2);
  if (std::ssize(x) < std::max(min_count, 5)) return {};
  std::vector<edge_point> points = points_of_first_class(x, y);
  ParabolaFit best{{FitOutcome::kNoConsensus}, 0, 0, mean_of(y)};
  for (int label = kFirstFitClass; label <= kLastFitClass; ++label) {
    const ParabolaFit fit = single_parabola_param(label, points, min_count, threshold);
    if (fit.outcome == FitOutcome::kSingular) return {{FitOutcome::kSingular}, 0, 0, mean_of(y)};
    if (fit.support > best.support) best = fit;
  }
  return best;
}

std::optional<SeriesParabola> fit_parabola_to_series(std::span<const double> values) {
  if (values.size() < 3) return std::nullopt;
  Matrix<3> matrix{};
  std::array<double, 3> right_side{};
  double index = 0;
  for (const double value : values) {
    const std::array<double, 3> basis{1, index, index * (index - 1) / 2};
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) matrix[row][column] += basis[row] * basis[column];
      right_side[row] += basis[row] * value;
    }
    ++index;
  }
  const auto solution = solve3equations(matrix, right_side);
  if (!solution) return std::nullopt;
  return SeriesParabola{(*solution)[0], (*solution)[1], (*solution)[2]};
}

}  // namespace numeric
