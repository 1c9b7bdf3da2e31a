/*
 * Scores each side of a crop box by the share of scan lines that gave a point near it, and deals
 * with sides that score too low. determine_crop_confidences fills the scores through SideJudge,
 * and complete_low_confidence_sides then compares them with the minimums in the settings, so it
 * has to run second. For a weak side it prolongs the two neighbouring sides to the border of the
 * area and stores the points reached in `edges`. The box itself is not changed there, so the new
 * points count only once a box is determined again.
 */
#include "engine/pagedetect/edges/crop_confidence.h"

#include <cmath>

#include "engine/imaging/geometry/side_tubes.h"
#include "engine/pagedetect/edges/crop_box.h"
#include "engine/pagedetect/side_frame.h"
#include "numeric/robust_fit.h"

namespace eqpx {
namespace {

using namespace pagedetect;

// Holds references to the area, box and result, so it must not outlive them. One judge can score
// several point lists against the same side, as is done for borrowed points.
struct SideJudge {
  Side side;
  const Rect& area;
  double tube_width;
  const tetragon_type& box;
  const page_result_type& result;

  int confidence(std::span<const edge_point> points, const edges_struct& scan) const {
    const int step = std::max(is_vertical(side) ? scan.row_step : scan.column_step, 1);
    const Interval limits = area.along(axis_of(side));
    if (!result.found) {
      // Without a page there is no side to measure against, so points count whatever their label
      // or position, relative to the scan lines in the whole area.
      return percent_of(count_of(points), std::max((limits.last - limits.first) / step, 0));
    }

    const RigidMotion straighten = RigidMotion::from_degrees(result.angle);
    const auto offset = [&](double x, double y) {
      const double_point_type straightened = transform_point(straighten, {x, y});
      return across(side, straightened);
    };
    const auto [from, to] = side_ends(box, side);
    // After straightening, both ends of the side have nearly the same offset; their mean is the
    // line that points are compared with.
    const double centre = (offset(from.x, from.y) + offset(to.x, to.y)) / 2;
    // A stretch of 1000 pixels inside the area with a scan line every 10 gives 99 expected points.
    int expected = length_within(along(side, from), along(side, to), limits) / step - 1;
    int supporting = 0;
    for (const edge_point& point : points) {
      if (along(side, point) < along(side, from) || along(side, point) > along(side, to)) continue;
      // The order of the tests matters: an added point inside the tube supports the side, and only
      // one outside it lowers the expectation. With 99 expected, 19 such points and 60 supporting
      // ones, the result is 60 of 80, or 75.
      if (point.label >= 0 && std::abs(offset(point.x, point.y) - centre) < tube_width) {
        ++supporting;
      } else if (point.label == kAddedPointLabel) {
        --expected;  // The page leaves the image here.
      }
    }
    // So little of the side lies within the area that nothing can be held against it.
    return expected < 3 ? 100 : percent_of(supporting, expected);
  }
};

// A nearly level page gives its top and bottom little chance of being found by accident.
int minimum_at_angle(int minimum, double angle) {
  constexpr double kLevelDegrees = 5;
  constexpr int kHighestMinimum = 65;
  // Zero or less stays as it is, so such a side is not made harder to accept.
  if (minimum <= 0) return minimum;
  const double levelness = std::max(0.0, kLevelDegrees - std::abs(angle));
  // The raise falls off with the square of the angle. A minimum of 40 gains 60 when level, which
  // the cap cuts to 65; at 3 degrees it gains 60 / 25 * 4 = 9.6 and becomes 49; from 5 degrees on
  // it stays 40.
  const double raise = (100.0 - minimum) / square(kLevelDegrees) * levelness * levelness;
  return std::min(kHighestMinimum, truncate(raise + minimum));
}

// Keeps the sign but not a magnitude below 1, so that a run parallel to the border cannot divide
// by zero: -0.3 becomes -1 and 0 becomes 1.
double clamp_unit(double divisor) {
  return std::abs(divisor) >= 1 ? divisor : divisor < 0 ? -1 : 1;
}

// Follows the neighbour `end` of a weak side outwards to the border of `area`.
void extend_neighbour(Side weak, Side end, const tetragon_type& box, const Rect& area,
                      edges_struct& edges) {
  const double_point_type corner = corner_between(box, weak, end);
  const auto depth = [&](Side border, const double_point_type& p) {
    return inward(border) * (across(border, p) - at(area, border));
  };
  // A corner within a pixel of either border, or past it, leaves no room to extend.
  if (depth(weak, corner) <= 1 || depth(end, corner) <= 1) return;

  const std::array<double_point_type, 2> ends = side_ends(box, end);
  const double_point_type run = {ends[1].x - ends[0].x, ends[1].y - ends[0].y};
  // Moves from the corner along the neighbour's line until it crosses `border`. For a corner at
  // (50, 30), a top side running (800, 40) and a left border at 0, the slope is 0.05 and the
  // crossing (0, 27.5).
  const auto meeting = [&](Side border) {
    const double position = at(area, border);
    const double slope = along(border, run) / clamp_unit(across(border, run));
    return point_at(border, along(border, corner) + slope * (position - across(border, corner)),
                    position);
  };
  double_point_type point = meeting(weak);
  // The line may leave the area through another border before it reaches the weak one; the
  // crossing there is used instead, so that the point stays inside.
  if (depth(end, point) < 0) {
    point = meeting(end);
  } else if (depth(opposite(end), point) <= 0 && depth(opposite(end), corner) > 1) {
    point = meeting(opposite(end));
  }
  if (point.x != kMissingSidePosition) add_extra_edge(point, edges);
}

}  // namespace

void determine_crop_confidences(const edges_struct& edges, const edges_struct* other_side,
                                const Rect& area, double tube_width, const tetragon_type& box,
                                page_result_type& result) {
  for (Side side : kAllSides) {
    const SideJudge judge = {side, area, tube_width, box, result};
    int confidence = judge.confidence(edges.points[side], edges);
    if (other_side && edges.borrow[side]) {
      Vector<edge_point> borrowed;
      // Seen from the back, left and right change places, so the list comes from the mirrored
      // side. The points are moved into this image but judged with the other scan's step.
      for (const edge_point& point : other_side->points[mirrored(side)]) {
        const double_point_type here = on_other_side(*other_side, point);
        borrowed.push_back({here.x, here.y, point.label});
      }
      confidence = std::max(confidence, judge.confidence(borrowed, *other_side));
    }
    result.side_crop_confidence[side] = confidence;
  }
  update_crop_confidence(result);
}

bool complete_low_confidence_sides(const page_detect_settings_type& settings, const Rect& area,
                                   const tetragon_type& box, edges_struct& edges,
                                   page_result_type& result) {
  if (!has_side_points(edges)) return false;
  PerSide<int> minimum = settings.min_ok_crop_confidence;
  minimum.top = minimum_at_angle(minimum.top, result.angle);
  minimum.bottom = minimum_at_angle(minimum.bottom, result.angle);
  if (minimum.top > 0 && settings.overscan == 0 &&
      std::abs(result.angle) < settings.overscan_angle_thr) {
    // The scan began on the page, so what looks like its top is not.
    minimum.top = 100;
    // With a minimum of 100, a score of 99 makes the top weak whatever its points say, so it gets
    // extended. A top minimum of zero switches this off.
    result.side_crop_confidence.top = 99;
  }

  const auto is_good = [&](Side side) {
    return result.side_crop_confidence[side] >= minimum[side];
  };
  const auto good_sides = std::ranges::count_if(kAllSides, is_good);
  if (good_sides == count_of(kAllSides)) return true;
  if (good_sides < settings.min_ok_crop_sides) return false;

  // The top's score may just have been lowered to 99, so the overall minimum is taken again.
  update_crop_confidence(result);
  for (Side side : kAllSides) {
    if (is_good(side)) continue;
    for (Side end : neighbours_of(side)) extend_neighbour(side, end, box, area, edges);
  }
  return true;
}

void update_crop_confidence(page_result_type& result) {
  const PerSide<int>& sides = result.side_crop_confidence;
  result.crop_confidence = std::min({sides.left, sides.right, sides.top, sides.bottom});
}

bool has_side_points(const edges_struct& edges) {
  return std::ranges::any_of(kAllSides, [&](Side side) { return !edges.points[side].empty(); });
}

}  // namespace eqpx
