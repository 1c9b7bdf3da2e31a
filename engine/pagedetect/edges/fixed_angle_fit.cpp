/*
 * Places the four sides of a page whose angle is given, so that only each side's position has to
 * be found. tube_vote projects a side's points onto the side's normal, slides a window of the
 * tube's width over the sorted values and labels the points by the fullest window.
 * fit_sides_at_angle turns the window centres into side positions, decides from the total support
 * whether there is a page, and then rejects stray points on the strength of those labels.
 */
#include "engine/pagedetect/edges/fixed_angle_fit.h"

#include "engine/pagedetect/edges/edge_points.h"

namespace eqpx {
namespace {

struct TubeVote {
  int support = 0;
  double centre = 0;  // Along the direction of the vote.
};

bool may_vote(const edge_point& point) {
  return point.label != kDroppedLabel && point.label != kAddedPointLabel &&
         point.label != kSteepPointLabel;
}

// Finds the first tube across `direction` that holds most points. Those inside it get the first
// tube's label and the other voters the next.
TubeVote tube_vote(std::span<edge_point> points, double_point_type direction, double tube_width) {
  const auto projection = [&](const edge_point& point) {
    return point.y * direction.y + point.x * direction.x;
  };
  Vector<double> projections;
  for (const edge_point& point : points) {
    if (may_vote(point)) projections.push_back(projection(point));
  }
  if (projections.empty()) return {};
  std::ranges::sort(projections);

  const int reach = std::max(truncate(tube_width), 0);
  // No window starts below this, so a tube at the low end begins just before the first point.
  const int lowest_start = truncate(projections.front() - 1);
  int best_start = lowest_start;
  int support = 0;
  for (int first = 0, last = 0; last < count_of(projections); ++last) {
    // Each projection in turn is the last in the window, and `first` moves up to match. For 10.2,
    // 11.5, 12.9 and 30 with a width of 3, the window from 9 holds three points and the centre is
    // 10.5. Only a larger count replaces the best, so the first of equal tubes wins.
    const int start = std::max(lowest_start, truncate(projections[last]) - reach);
    while (truncate(projections[first]) < start) ++first;
    if (last - first + 1 > support) {
      support = last - first + 1;
      best_start = start;
    }
  }

  const Interval tube = {best_start, best_start + reach};
  for (edge_point& point : points) {
    if (!may_vote(point)) continue;
    // Truncates as the count did, so that the labelled points are those that were counted.
    point.label = kFirstTubeLabel + (tube.contains(truncate(projection(point))) ? 0 : 1);
  }
  return {support, best_start + tube_width / 2};
}

}  // namespace

void fit_sides_at_angle(const PointCleanup& cleanup, const page_detect_settings_type& settings,
                        edges_struct& edges, page_tetragons_type& fit, page_result_type& result) {
  const RigidMotion turn = RigidMotion::from_degrees(result.angle);
  side_tube_stats_type sides;
  sides.slope = turn.sine / turn.cosine;
  for (Side side : kAllSides) {
    const double_point_type direction = is_vertical(side)
                                            ? double_point_type{turn.cosine, turn.sine}
                                            : double_point_type{turn.sine, -turn.cosine};
    const TubeVote vote = tube_vote(edges.points[side], direction, settings.lms_tube_width);
    sides.total_support += vote.support;
    // A lone point adds to the total support but does not place a side.
    if (vote.support >= 2) {
      // Dividing by the cosine turns the distance along the normal into the position where the
      // side's line crosses the axis. The horizontal sides' normal points upwards, hence the minus
      // sign.
      sides.position[side] = (is_vertical(side) ? vote.centre : -vote.centre) / turn.cosine;
    }
  }

  fit.found = sides.total_support >= settings.min_page_rect_support;
  fit.tetragon = common_slope_rectangle_corners(sides);
  // Has to be set before the stray points are rejected: it marks the points to be spared, and -1
  // turns off the tests for neighbours and for points beyond the corners.
  edges.support_label = fit.found ? kFirstTubeLabel : -1;
  if (fit.found) result.support = sides.total_support;
  reject_stray_points(cleanup, settings, sides, edges);
}

}  // namespace eqpx
