/*
 * Picks the edge points that may define a side, fits a line to them and measures which stretch of
 * a side the points back. For one side, check_side_linear() filters by box, turns the coordinates
 * so that the side runs along x, and leaves the choice among the fitted layers to
 * find_line_gradient(). That fit works on points built anew from the coordinates, so the labels of
 * the caller's points stay as they were.
 */
#include "vel/machine_vision/geometry/edge_lines.h"

#include <cmath>

#include "numeric/labelled_points.h"

namespace tavex::vel::machine_vision {
namespace {

constexpr int kLeastPointsOfSide = 5;
constexpr int kLeastPointsOfLine = 2;

}  // namespace

EdgeCoordinates set_edges_for_lms(const offsets_type& box, std::span<const edge_point> points) {
  EdgeCoordinates inside;
  for (const edge_point& point : points) {
    // Removed points carry a negative label and drop out here; rough and smooth ones both pass.
    if (point.label > 0 && point.x > box.x_min && point.x < box.x_max && point.y > box.y_min &&
        point.y < box.y_max) {
      inside.x.push_back(static_cast<int>(point.x));
      inside.y.push_back(static_cast<int>(point.y));
    }
  }
  return inside;
}

int count_single_edge_support(int label, std::span<const edge_point> points) {
  return static_cast<int>(std::ranges::count(points, label, &edge_point::label));
}

std::optional<LayerLine> find_single_edge(std::span<edge_point> points, int min_points,
                                          double tolerance, Intercept intercept) {
  std::optional<LayerLine> best;
  int most = 0;
  for (int label = numeric::kFirstFitClass; label <= numeric::kLastFitClass; ++label) {
    const numeric::ClassLine fit =
        single_edge_param(label, points, min_points, tolerance, intercept);
    // The support is counted only after the fit of this label, since fitting hands rejected points
    // on to the next layer. The strict comparison lets the earlier layer win a tie.
    if (fit.percent < numeric::kMinConsensusPercent) continue;
    if (const int support = count_single_edge_support(label, points); support > most) {
      most = support;
      best = LayerLine{label, {fit.slope, fit.offset}};
    }
  }
  return best;
}

LineFit find_line_gradient(std::span<const int> x, std::span<const int> y, int min_points,
                           double tolerance, Intercept intercept) {
  // A smaller min_points does not lower the floor: with 2 asked for, 4 pairs still give an empty
  // fit.
  if (std::ssize(x) < std::max(min_points, kLeastPointsOfSide)) return {};
  std::vector<edge_point> points = numeric::points_of_first_class(x, y);
  const std::optional<LayerLine> best = machine_vision::find_single_edge(
      points, std::max(min_points, kLeastPointsOfLine), tolerance, intercept);
  // Without a winning layer the result is a flat line at the mean of y, marked as having no
  // consensus.
  if (!best) return {{numeric::FitOutcome::kNoConsensus}, 0, numeric::mean_of(y)};
  return {describe_class(best->label, points), best->line.slope, best->line.offset};
}

std::optional<linear_side_type> check_side_linear(Side side, const offsets_type& box,
                                                  double tolerance,
                                                  std::span<const edge_point> points,
                                                  Intercept intercept) {
  const EdgeCoordinates inside = set_edges_for_lms(box, points);
  // Fitting across over along keeps the slope of an upright side small, where y over x would grow
  // without bound.
  const LineFit fit = find_line_gradient(along(side, inside), across(side, inside),
                                         kLeastPointsOfSide, tolerance, intercept);
  return fit.valid() ? std::optional(linear_side_type{fit.slope, fit.offset}) : std::nullopt;
}

std::optional<numeric::WorstPoint> test_edge_param(int label, std::span<const edge_point> points,
                                                   linear_side_type line, double tolerance) {
  return find_worst_point(label, points, tolerance, [&](const edge_point& point) {
    return std::abs(point.y - numeric::line_at(line, point.x));
  });
}

numeric::Interval check_support(Side side, std::span<const edge_point> points,
                                const tetragon_side_type& equation, double tolerance) {
  // Starting values beyond expected image positions, so that the first matching point replaces
  // both. With no match they stay inverted, and a caller that tests for overrun finds none.
  double low = is_vertical(side) ? 1'000'000 : 100'000;
  double high = -low;
  for (const edge_point& point : points) {
    const double position = along(side, point);
    if (is_smooth(point) &&
        std::abs(numeric::side_at(equation, position) - across(side, point)) <= tolerance) {
      low = std::min(low, position);
      high = std::max(high, position);
    }
  }
  // Widened by half a pixel at both ends before the conversion to whole positions.
  return {numeric::true_int(low - 0.5), numeric::true_int(high + 0.5)};
}

void reset_eq_of_rejected_sides(int width, int height, const PerSide<bool>& accepted,
                                tetragon_sides_type& sides) {
  const PerSide<double> border = {0, width - 1.0, 0, height - 1.0};
  for (Side side : kAllSides) {
    // A constant position replaces the fit: in an image 640 wide, a rejected right side becomes x
    // = 639. The side's c_crop is carried over unchanged.
    if (!accepted[side]) at(sides, side) = {0, 0, border[side], at(sides, side).c_crop};
  }
}

}  // namespace tavex::vel::machine_vision
