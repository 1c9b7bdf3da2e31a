/*
 * Runs LineSearch over a grid of rows or columns, cleans the edges it finds and turns them into
 * edge points. Each sweep moves edges past shadows, drops masked ones, and measures the range of
 * the page, which becomes the page bounds. The row sweep must come first, because its bounds
 * choose the columns to sweep and its points on the left and right sides can decide which top and
 * bottom candidates survive.
 */
#include "engine/pagedetect/scan/side_candidates.h"

#include <cmath>

#include "engine/pagedetect/edges/edge_points.h"
#include "engine/pagedetect/scan/shadow_edges.h"
#include "engine/pagedetect/side_frame.h"
#include "engine/rectify/page_geometry.h"

namespace eqpx::pagedetect {
namespace {

// Rounds towards zero to a multiple of `step`: 29 with a step of 8 gives 24.
int snap(int position, int step) { return position - position % step; }

// `page` widened to the nearest lines of the grid, within `allowed`.
Interval snap_range(std::optional<Interval> page, Interval allowed, int step) {
  if (!page) return {0, 0};
  return {std::max(snap(allowed.first, step), snap(page->first - step / 2, step)),
          std::min(snap(allowed.last, step), snap(page->last + step / 2, step))};
}

}  // namespace

void SideSweeps::find_lr_side_candidates(const InnerRegion& inner) {
  const int step = edges_.column_step;
  const auto searchable_columns = [&](const Rect& area) {
    return Interval{area.left + settings_.offsets.left + step + 2,
                    area.right - settings_.offsets.right - kNeighbourhoodColumnReach};
  };
  const auto set_columns = [&](Interval columns) {
    edges_.page_bounds.left = columns.first;
    edges_.page_bounds.right = columns.last;
  };

  // The bounds are set before the points are collected, because collect_points passes them on as
  // the page range.
  const auto page = sweep(Axis::kHorizontal, lines_.rows(), edges_.row_step, inner);
  set_columns(snap_range(page, searchable_columns(image_.bounds()), step));
  collect_points(Axis::kHorizontal, lines_.rows(), edges_.row_step);

  // Rows can miss much of a page that the local search took for background.
  if (settings_.local_bkg_search) {
    const Rect area = settings_.use_precrop_roi ? settings_.precrop_roi.pixels : image_.bounds();
    const Interval columns = searchable_columns(area.clipped_to(image_.bounds()));
    // Widened only after the row points were collected with the measured range, so this affects
    // just the columns that the next sweep covers.
    set_columns({snap(columns.first, step), snap(columns.last, step)});
  }
}

void SideSweeps::find_tb_side_candidates(const InnerRegion& inner) {
  const Interval columns = edges_.page_bounds.columns();
  const auto page = sweep(Axis::kVertical, columns, edges_.column_step, inner);
  const Interval rows = snap_range(page, image_.bounds().rows(), edges_.row_step);
  edges_.page_bounds.top = rows.first;
  edges_.page_bounds.bottom = rows.last;
  collect_points(Axis::kVertical, columns, edges_.column_step);
}

// Lines searched by earlier sweeps are visited too, and their stored edges still count towards the
// page range.
std::optional<Interval> SideSweeps::sweep(Axis axis, Interval lines, int step,
                                          const InnerRegion& inner) {
  const bool corrects_shadows =
      settings_.do_rectangularization_detection && settings_.remove_shadows;
  const int extent = image_.extent(axis);
  // Starts inverted, so that any edge replaces the initial value and a side that was never seen
  // can be recognised at the end.
  Interval page = {extent, 0};
  lines_.begin_sweep();
  for (int line = lines.first; line <= lines.last; line += step) {
    const bool fresh = axis == Axis::kHorizontal ? lines_.find_lr_edges_in_row(line, inner)
                                                 : lines_.find_tb_edges_in_column(line, inner);
    for (Side side : sides_ending(axis)) {
      // A reference into the stored results: corrections and rejections made here are what
      // collect_points and later sweeps see.
      int& edge = lines_.edges(side)[line];
      if (edge < 0) continue;
      // Only for a line searched just now. The stored edge of an older line is already corrected,
      // and a second pass could move it further inwards.
      if (fresh && corrects_shadows) {
        edge = correct_shadow_edge(image_, settings_, side, line, edge);
      }
      if (is_masked(side, point_at<Point>(side, line, edge))) {
        edge = kLineWithoutEdge;
      } else if (is_near(side)) {
        page.first = std::min(page.first, edge);
      } else {
        page.last = std::max(page.last, edge);
      }
    }
  }
  return page.first < extent && page.last > 0 ? std::optional(page) : std::nullopt;
}

// Rejects candidates within a square around any corner, if a radius is set, and, if the settings
// ask for it, top and bottom candidates with no strong flank nearby.
bool SideSweeps::is_masked(Side side, Point candidate) const {
  const int radius = pixels_from_200ths(settings_.corner_mask_rad, image_.x_dpi());
  const tetragon_type corners =
      settings_.use_external_page_corners ? settings_.external_page_corners : tetragon_type{};
  const auto covers = [&](auto corner) {
    return std::abs((corners.*corner).x - candidate.x) <= radius &&
           std::abs((corners.*corner).y - candidate.y) <= radius;
  };
  if (radius > 0 && std::ranges::any_of(kCorners, covers)) return true;
  return !is_vertical(side) && settings_.remove_mid_top_bottom_edges &&
         !is_near_strong_flank(side, candidate);
}

// Whether a smooth stretch of the left or right side lies within a quarter inch of a top or bottom
// candidate, in the direction in which it would form a corner with it.
bool SideSweeps::is_near_strong_flank(Side side, Point candidate) const {
  // Both distances must be 0 to 74 at 300 dpi. A top candidate at (130, 80) and a left point at
  // (100, 120) give 30 and 40 and match; a left point above the candidate gives a negative
  // distance and does not.
  const Rect reach = {0, 0, image_.x_dpi() / 4 - 1, image_.y_dpi() / 4 - 1};
  return std::ranges::any_of(neighbours_of(side), [&](Side flank) {
    return std::ranges::any_of(edges_.points[flank], [&](const edge_point& point) {
      return point.label == kFirstTubeLabel &&
             reach.contains((candidate.x - truncate(point.x)) * inward(flank),
                            (truncate(point.y) - candidate.y) * inward(side));
    });
  });
}

// The position spans are indexed by line number, not by grid index, and the range leaves out one
// step at each end of the sweep.
void SideSweeps::collect_points(Axis axis, Interval lines, int step) {
  const auto [near, far] = sides_ending(axis);
  find_page_edge_points({.axis = axis,
                         .lines = {lines.first + step, lines.last - step},
                         .step = step,
                         .length = image_.extent(axis),
                         .page_range = edges_.page_bounds.along(axis),
                         .near_positions = lines_.edges(near),
                         .far_positions = lines_.edges(far)},
                        settings_, edges_);
}

}  // namespace eqpx::pagedetect
