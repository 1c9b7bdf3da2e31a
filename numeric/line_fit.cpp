#include "numeric/line_fit.h"

#include <algorithm>
#include <cmath>

#include "numeric/labelled_points.h"

namespace numeric {
namespace {

double error_from(const ClassLine& line, const edge_point& point) {
  return std::abs(point.y - (line.slope * point.x + line.offset));
}

// The points of any class that lie within the threshold.
int tube_support(const ClassLine& line, std::span<const edge_point> points, double threshold) {
  return static_cast<int>(std::ranges::count_if(
      points, [&](const edge_point& point) { return error_from(line, point) <= threshold; }));
}

ClassLine least_squares_line(const LineMoments& mean, Intercept intercept) {
  const bool free = intercept == Intercept::kFree;
  const double spread = free ? mean.xx - mean.x * mean.x : mean.xx;
  if (spread == 0) return {NAN, NAN};
  const double slope = (free ? mean.xy - mean.x * mean.y : mean.xy) / spread;
  return {slope, free ? mean.y - slope * mean.x : 0};
}

template <typename Number>
LineFit fit_line(std::span<const Number> x, std::span<const Number> y, int min_count,
                 double threshold, Intercept intercept) {
  if (std::ssize(x) < min_count) return {};
  std::vector<edge_point> points = points_of_first_class(x, y);
  LineFit fit = find_single_edge(points, threshold, intercept);
  if (!fit.valid() && intercept == Intercept::kFree) fit.offset = mean_of(y);
  return fit;
}

}  // namespace

LineMoments calc_sums(int label, std::span<const edge_point> points) {
  LineMoments sums;
  for (const edge_point& point : points) {
    if (point.label != label) continue;
    sums.x += point.x;
    sums.y += point.y;
    sums.xy += point.x * point.y;
    sums.xx += point.x * point.x;
    sums.yy += point.y * point.y;
    ++sums.count;
  }
  if (sums.count > 0) {
    for (double* sum : {&sums.x, &sums.y, &sums.xy, &sums.xx, &sums.yy}) *sum /= sums.count;
  }
  return sums;
}

void update_sums(edge_point& point, LineMoments& moments) {
  if (const int count = moments.count; count > 1) {
    const auto remove = [count](double& mean, double term) {
      mean = (mean * count - term) / (count - 1);
    };
    remove(moments.x, point.x);
    remove(moments.y, point.y);
    remove(moments.xy, point.x * point.y);
    remove(moments.xx, point.x * point.x);
    remove(moments.yy, point.y * point.y);
  }
  ++point.label;
  --moments.count;
}

std::optional<WorstPoint> test_edge_param(int label, std::span<const edge_point> points, double b,
                                          double c, double threshold) {
  return find_worst_point(label, points, threshold, [b, c](const edge_point& point) {
    return std::abs(point.x + b * point.y - c);
  });
}

ClassLine single_edge_param(int label, std::span<edge_point> points, int min_count,
                            double threshold, Intercept intercept) {
  LineMoments moments = calc_sums(label, points);
  if (moments.count <= min_count) return {};
  for (;;) {
    ClassLine line = least_squares_line(moments, intercept);
    if (!std::isfinite(line.slope) || !std::isfinite(line.offset)) return {};
    const auto worst = find_worst_point(label, points, threshold, [&line](const edge_point& point) {
      return error_from(line, point);
    });
    if (!worst) {
      line.percent = moments.count > min_count ? percent_of(moments.count, points.size()) : 0;
      return line;
    }
    update_sums(points[worst->index], moments);
  }
}

LineFit find_single_edge(std::span<edge_point> points, double threshold, Intercept intercept) {
  constexpr int kMinClassCount = 1;
  ClassLine best;
  int best_label = 0;
  int best_support = -1;
  for (int label = kFirstFitClass; label <= kLastFitClass; ++label) {
    const ClassLine line = single_edge_param(label, points, kMinClassCount, threshold, intercept);
    if (line.percent == 0) break;
    if (const int support = tube_support(line, points, threshold); support > best_support) {
      best = line;
      best_label = label;
      best_support = support;
    }
  }
  if (percent_of(best_support, points.size()) < kMinConsensusPercent) {
    return {{FitOutcome::kNoConsensus}};
  }

  // Points dropped while outliers still pulled at the line may well belong to it.
  for (edge_point& point : points) {
    if (error_from(best, point) <= threshold) point.label = best_label;
  }
  const ClassLine refit =
      single_edge_param(best_label, points, kMinClassCount, threshold, intercept);
  if (refit.percent > 0 && tube_support(refit, points, threshold) >= best_support) best = refit;
  return {describe_class(best_label, points), best.slope, best.offset};
}

LineFit fit_line_lms_int(std::span<const int> x, std::span<const int> y, int min_count,
                         double threshold, Intercept intercept) {
  return fit_line(x, y, std::max(min_count, 5), threshold, intercept);
}

LineFit fit_line_lms_double(std::span<const double> x, std::span<const double> y, int min_count,
                            double threshold, Intercept intercept) {
  return fit_line(x, y, std::max(min_count, 2), threshold, intercept);
}

}  // namespace numeric
