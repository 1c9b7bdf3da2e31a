/*
 * Relabels edge points according to how they lie to the fitted sides, and measures how well the
 * sides are supported. Labels are the shared state: edges.support_label must be set first,
 * label_tube_support spreads it to the points near each side, and side_support_confidence counts
 * them. The reject functions then take points out of use or out of the support.
 * reject_stray_points runs them in a fixed order, and clean_edge_points adds the search for small
 * tabs.
 */
#include "engine/pagedetect/edges/side_evaluation.h"

#include <cmath>

#include "engine/pagedetect/edges/small_tabs.h"
#include "engine/pagedetect/frame/pixel_settings.h"
#include "engine/rectify/background_model.h"
#include "numeric/robust_fit.h"

namespace eqpx {
namespace {

using namespace pagedetect;

// How far inside a side a point lies; negative outside.
double depth_behind(const side_tube_stats_type& sides, Side side, const edge_point& point) {
  // Slides the point along the side's slope before comparing, so a turned side is measured
  // correctly over its whole length. With a level left side at 100, a point at 90 has a depth of
  // -10.
  return inward(side) * (sides.position_through(side, point) - sides.position[side]);
}

// Collects the counts and the bounding box of a set of points, from which the number of points
// that scanning could have given is estimated.
struct SupportTally {
  std::optional<Rect> box;
  int64_t at_border = 0;
  int64_t supporting = 0;

  void add(const edge_point& point, int support_label) {
    const Rect pixel = Rect{0, 0, 0, 0}.moved(truncate(point.x), truncate(point.y));
    box = box ? box->united_with(pixel) : pixel;
    at_border += point.label == kAddedPointLabel;
    supporting += point.label == support_label;
  }

  // Of the scan lines that cross the box, each of which could have given `points_per_line`.
  int percent(const edges_struct& edges, int points_per_line) const {
    if (!box) return 0;
    const int64_t lines = int64_t{box->bottom - box->top} / std::max(edges.row_step, 1) +
                          (box->right - box->left) / std::max(edges.column_step, 1);
    // For an outline 1000 high and 800 wide with both steps 10, 180 lines could give 360 points.
    // If 60 lie at the border and 240 support a side, the share is 240 of 300, or 80. A side alone
    // expects one point for each line.
    const int64_t expected = points_per_line * lines - at_border;
    return expected > 0 ? percent_of(supporting, expected) : 0;
  }
};

// The point itself counts too.
int count_neighbours(std::span<const edge_point> points, int index, Side side, double reach) {
  // The points must be in order along the side, because each walk stops at the first one out of
  // reach. Labels play no part, so points dropped earlier in the same pass still count as
  // neighbours.
  const edge_point& point = points[index];
  int count = 1;
  for (const int direction : {1, -1}) {
    for (int i = index + direction; i >= 0 && i < count_of(points); i += direction) {
      if (direction * (along(side, points[i]) - along(side, point)) >= reach) break;
      count += std::abs(across(side, points[i]) - across(side, point)) < reach;
    }
  }
  return count;
}

// Whether a streak would have been met before the page at this point outside `side`.
bool is_on_streak(const edges_struct& edges, Side side, double slope, int column) {
  // A turned page leaves its left and right sides open to one band each.
  const double towards_top = is_vertical(side) ? inward(side) * slope : inward(side);
  // Top and bottom sides look up their own band. For a left side, a positive slope selects the top
  // band and a negative one the bottom; the right side is the reverse. A slope of 0 selects none
  // for either.
  const Vector<int>& streaks = towards_top > 0 ? edges.top_streaks : edges.bottom_streaks;
  return towards_top != 0 && column > 0 && column < count_of(streaks) && streaks[column] != 0;
}

}  // namespace

void label_tube_support(const side_tube_stats_type& sides, edges_struct& edges) {
  const tube_thr_type tube = determine_error_thr(edges);
  for (Side side : kAllSides) {
    for (edge_point& point : edges.points[side]) {
      // An added point within the tube takes the support label too, and so no longer counts as one
      // at the border. Points outside the tube keep their label.
      if (point.label >= kAddedPointLabel &&
          std::abs(depth_behind(sides, side, point)) <= tube[side]) {
        point.label = edges.support_label;
      }
    }
  }
}

int side_support_confidence(const edges_struct& edges, side_tube_stats_type& sides) {
  SupportTally outline;
  for (Side side : kAllSides) {
    SupportTally tally;
    for (const edge_point& point : edges.points[side]) {
      if (point.label < 0) continue;
      tally.add(point, edges.support_label);
      outline.add(point, edges.support_label);
    }
    // Counts rely on the support label, so the points must have been labelled against these sides
    // beforehand.
    sides.support[side] = static_cast<int>(tally.supporting);
    sides.percent[side] = tally.percent(edges, 1);
  }
  return outline.percent(edges, 2);
}

void reject_points_beyond_sides(const side_tube_stats_type& sides, edges_struct& edges) {
  if (edges.support_label < 1) return;
  for (Side side : kAllSides) {
    for (edge_point& point : edges.points[side]) {
      if (point.label != edges.support_label) continue;
      for (Side end : neighbours_of(side)) {
        // The new label is positive: the point stays in use and can still widen the crop box, but
        // no longer counts as support.
        if (depth_behind(sides, end, point) < 0) point.label = kBeyondCornerLabel;
      }
    }
  }
}

void reject_points_beyond_opposite_side(const tetragon_sides_type& sides, edges_struct& edges) {
  for (Side side : kAllSides) {
    for (edge_point& point : edges.points[side]) {
      const double limit = side_at(at(sides, opposite(side)), along(side, point));
      // Drops, for instance, a left point at 950 in a row where the right side is at 900. The
      // limit is taken at the point's own place along the side, as the two sides need not be
      // parallel.
      if (point.label >= 0 && inward(side) * (across(side, point) - limit) > 0) {
        point.label = kDroppedLabel;
      }
    }
  }
}

void reject_isolated_edge_points(int min_neighbours, int width, int height, edges_struct& edges) {
  if (edges.support_label == -1) return;  // Without a page, every point may be all there is.
  const Rect off_border = {kNeighbourhoodColumnReach, kNeighbourhoodRowReach,
                           width - 1 - kNeighbourhoodColumnReach,
                           height - 1 - kNeighbourhoodRowReach};
  for (Side side : kAllSides) {
    const double step = is_vertical(side) ? edges.row_step : edges.column_step;
    // With a minimum of 5 the reach is 4 steps. Distances must stay below it, so an unbroken
    // straight side offers 3 points on either hand and the point itself, 7 in all, and two may be
    // missing.
    const double reach = (min_neighbours / 2 + 2) * step;
    Vector<edge_point>& points = edges.points[side];
    for (int i = 0; i < count_of(points); ++i) {
      const bool supports = edges.support_label >= 1 && points[i].label == edges.support_label;
      // Near the border part of the neighbourhood may fall outside the image, so such points are
      // spared, as are the supporting ones.
      const bool at_border = inward(side) * (across(side, points[i]) - at(off_border, side)) <= 0;
      if (!supports && !at_border && count_neighbours(points, i, side, reach) < min_neighbours) {
        points[i].label = kDroppedLabel;
      }
    }
  }
}

void reject_streak_points_outside(double margin, const side_tube_stats_type& sides,
                                  edges_struct& edges) {
  for (Side side : kAllSides) {
    for (edge_point& point : edges.points[side]) {
      const auto on_streak_outside = [&](Side other) {
        // The point is tested against all four sides, not just its own, since a streak can leave
        // points in any list.
        return depth_behind(sides, other, point) < -margin &&
               is_on_streak(edges, other, sides.slope, truncate(point.x));
      };
      if (point.label >= 0 && std::ranges::any_of(kAllSides, on_streak_outside)) {
        point.label = kDroppedLabel;
      }
    }
  }
}

void reject_stray_points(const PointCleanup& cleanup, const page_detect_settings_type& settings,
                         const side_tube_stats_type& sides, edges_struct& edges) {
  // Must come first: a point beyond a corner loses its support label here, and with it the
  // exemption from the neighbour test that follows.
  reject_points_beyond_sides(sides, edges);
  reject_isolated_edge_points(cleanup.min_neighbours, cleanup.width, cleanup.height, edges);
  if (settings.look_for_streaks) {
    reject_streak_points_outside(settings.lms_outside_margin, sides, edges);
  }
}

void clean_edge_points(const PointCleanup& cleanup, const page_detect_settings_type& settings,
                       const side_tube_stats_type& sides, const tetragon_type& crop, double angle,
                       edges_struct& edges) {
  reject_stray_points(cleanup, settings, sides, edges);
  if (!settings.remove_small_tabs) return;
  const TabSearch search = {
      .sides = sides,
      .crop = crop,
      .area = area_inside_offsets(cleanup.width, cleanup.height, settings.offsets),
      .angle = angle,
      .margin = settings.thr_crop_crop / 3};
  // The second pass works on the labels that the first one left, so points set aside for one axis
  // are out of use for the other.
  for (Axis axis : kBothAxes) remove_small_tabs(search, axis, edges);
}

}  // namespace eqpx
