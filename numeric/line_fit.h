// Robust fits of y = slope x + offset and of y = a x^2 + b x + c (see robust_fit.h for the scheme).
// Errors and thresholds are measured along y; swap the arrays to fit x over y. The x and y arrays
// of a call have the same length.
#pragma once

#include <optional>
#include <span>

#include "numeric/robust_fit.h"
#include "numeric/tetragon.h"

namespace numeric {

enum class Intercept { kFree, kOrigin };

// Unless valid, the slope is 0 and the offset the mean of y (0 with too few points).
struct LineFit : RobustFit {
  double slope = 0;
  double offset = 0;
};

// Both need `min_count` points to try at all; the first also needs 5 and the second 2. A line is
// accepted when 30 percent of all points lie within `threshold` of it.
LineFit fit_line_lms_int(std::span<const int> x, std::span<const int> y, int min_count,
                         double threshold, Intercept intercept = Intercept::kFree);
LineFit fit_line_lms_double(std::span<const double> x, std::span<const double> y, int min_count,
                            double threshold, Intercept intercept = Intercept::kFree);

// Unless valid, a and b are 0 and c is the mean of y (0 with too few points).
struct ParabolaFit : RobustFit {
  double a = 0;
  double b = 0;
  double c = 0;
};

// Needs 5 points, and a class counts only with more than `min_count`. May end as kSingular.
ParabolaFit find_line_gradient(std::span<const int> x, std::span<const int> y, int min_count,
                               double threshold);

// values[i] is about constant + linear i + quadratic i (i - 1) / 2.
struct SeriesParabola {
  double constant = 0;
  double linear = 0;
  double quadratic = 0;
};

// Plain least squares; empty with fewer than three values.
std::optional<SeriesParabola> fit_parabola_to_series(std::span<const double> values);

// The steps of a line fit, for callers that keep labelled points of their own.

// Means over the points of one class; all 0 when it is empty.
struct LineMoments {
  double x = 0;
  double y = 0;
  double xy = 0;
  double xx = 0;
  double yy = 0;
  int count = 0;
};

LineMoments calc_sums(int label, std::span<const edge_point> points);

// Takes `point` out of the moments and moves it into the next class.
void update_sums(edge_point& point, LineMoments& moments);

// The point of the class that is farthest beyond `threshold` from the line x + b y = c.
std::optional<WorstPoint> test_edge_param(int label, std::span<const edge_point> points, double b,
                                          double c, double threshold);

struct ClassLine {
  double slope = 0;
  double offset = 0;
  // Of all points, those left in the class. 0 when they are not more than the minimum count or
  // all have the same x; the line then means nothing.
  int percent = 0;
};

// Fits one class, moving its outliers into the next.
ClassLine single_edge_param(int label, std::span<edge_point> points, int min_count,
                            double threshold, Intercept intercept = Intercept::kFree);

// Fits points that all start in class 1 and returns the line with most points near it.
LineFit find_single_edge(std::span<edge_point> points, double threshold,
                         Intercept intercept = Intercept::kFree);

}  // namespace numeric
