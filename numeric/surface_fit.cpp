/*
 * Fits z as a quadratic in x and y by least squares while shedding outliers. Each class starts
 * from the points that carry its label; its worst point is moved to the next class and the fit is
 * solved again until no outlier is left. The labels are shared between the rounds, so classes must
 * be fitted in rising order, and the class with the most support wins.
 */
#include "numeric/surface_fit.h"

#include <cmath>
#include <numeric>
#include <vector>

#include "numeric/linear_algebra.h"

namespace numeric {
namespace {

constexpr int kTerms = 6;
constexpr int kMinSamples = 3;
constexpr double kMaxEquationResidual = 0.001;

struct surface_point {
  double x, y, z;
  int label;
};

// The normal equations of one class, not yet divided by its count.
struct surface_sums_type {
  std::array<double, kTerms * kTerms> matrix{};
  std::array<double, kTerms> right_side{};
  int count = 0;

  // A weight of -1 takes the point out again.
  void add(const surface_point& p, int weight) {
    // For x = 2 and y = 3 the terms are 4, 6, 9, 2, 3 and 1.
    const std::array<double, kTerms> basis{p.x * p.x, p.x * p.y, p.y * p.y, p.x, p.y, 1};
    for (int row = 0; row < kTerms; ++row) {
      for (int column = 0; column < kTerms; ++column) {
        matrix[row * kTerms + column] += weight * basis[row] * basis[column];
      }
      right_side[row] += weight * basis[row] * p.z;
    }
    count += weight;
  }
};

surface_sums_type calc_surface_sums(int label, std::span<const surface_point> points) {
  surface_sums_type sums;
  for (const surface_point& point : points) {
    if (point.label == label) sums.add(point, 1);
  }
  return sums;
}

// kNoConsensus when the equations are too ill-conditioned for their solution to satisfy them.
FitOutcome solve_surface_params(surface_sums_type sums, QuadraticSurface& surface) {
  if (sums.count == 0) return FitOutcome::kNoConsensus;
  // Dividing both sides by the count leaves the solution alone, but keeps the residual limit
  // independent of the number of points. `sums` is a copy, so the caller can go on adding to its
  // undivided sums.
  for (double& sum : sums.matrix) sum /= sums.count;
  for (double& sum : sums.right_side) sum /= sums.count;
  // The inversion gets a copy, because the residual check below needs the matrix as it was.
  auto factors = sums.matrix;
  decltype(factors) inverse;
  if (!invert_matrix_lu(kTerms, factors, inverse)) return FitOutcome::kSingular;

  const auto row_times = [](const auto& matrix, int row, const auto& vector) {
    return std::inner_product(vector.begin(), vector.end(), matrix.begin() + row * kTerms, 0.0);
  };
  for (int row = 0; row < kTerms; ++row) {
    surface.coefficients[row] = row_times(inverse, row, sums.right_side);
  }
  for (int row = 0; row < kTerms; ++row) {
    const double residual =
        row_times(sums.matrix, row, surface.coefficients) - sums.right_side[row];
    // Written as a negation so that a residual that is not a number is refused too.
    if (!(std::abs(residual) < kMaxEquationResidual)) return FitOutcome::kNoConsensus;
  }
  return FitOutcome::kFitted;
}

// Fits one class, moving its outliers into the next.
SurfaceFit single_surface_param(int label, std::span<surface_point> points, int min_count,
                                double threshold) {
  surface_sums_type sums = calc_surface_sums(label, points);
  if (sums.count < min_count) return {{FitOutcome::kNoConsensus}};
  QuadraticSurface surface;
  for (;;) {
    const FitOutcome outcome = solve_surface_params(sums, surface);
    if (outcome != FitOutcome::kFitted) return {{outcome}};
    const auto worst = find_worst_point(label, points, threshold, [&](const surface_point& point) {
      return std::abs(surface.at(point.x, point.y) - point.z);
    });
    if (!worst) break;
    // Taking one point out of the sums spares adding up the class again. Each turn removes a
    // point, so the loop ends at the latest when the class is empty and cannot be solved.
    sums.add(points[worst->index], -1);
    ++points[worst->index].label;
  }
  // The share is of all the points given, not of those that began in this class.
  if (sums.count < min_count || percent_of(sums.count, points.size()) < kMinConsensusPercent) {
    return {{FitOutcome::kNoConsensus}};
  }
  return {describe_class(label, points), surface};
}

}  // namespace

SurfaceFit fit_quadratic_surface_robust(std::span<const int> x, std::span<const int> y,
                                        std::span<const int> z, int min_count, double threshold) {
  if (std::ssize(x) < kMinSamples || min_count < kMinSamples) return {};
  std::vector<surface_point> points(x.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    // As doubles, large coordinates can be squared without integer overflow.
    points[i] = {1.0 * x[i], 1.0 * y[i], 1.0 * z[i], kFirstFitClass};
  }
  SurfaceFit best{{FitOutcome::kNoConsensus}};
  for (int label = kFirstFitClass; label <= kLastFitClass; ++label) {
    const SurfaceFit fit = single_surface_param(label, points, min_count, threshold);
    // A singular class ends the whole fit, even after an earlier class has succeeded.
    if (fit.outcome == FitOutcome::kSingular) return fit;
    if (fit.support > best.support) best = fit;
  }
  return best;
}

}  // namespace numeric
