/*
 * Finds on single rows and columns where the page begins, seen from both ends, and remembers the
 * answers by line so that a line is walked only once. A line is claimed first, then walked from
 * its near end and from its far end, and how far the first walk came limits the second. Without
 * the local search, rows also paint the background they crossed into a mask that is handed to the
 * tests of later walks, columns included. Background models that a walk relearns at its start are
 * kept for the following lines of the same side.
 */
#include "engine/pagedetect/scan/line_search.h"

#include "engine/pagedetect/background/error_limit.h"
#include "engine/pagedetect/edges/edge_points.h"
#include "engine/pagedetect/side_frame.h"

namespace eqpx::pagedetect {
namespace {

// A walk gives up this far before the place where the opposite one starts.
constexpr int kStopGap = 6;

// Where the walks from the two ends of a line give up.
struct Stops {
  int near;
  // The far walk runs towards smaller positions, so raising this value shortens it.
  int far;
};

// Tightens the stops to the inner region, but only once both sides have left the image border and
// are known. With stops of 991 and 8 and a region that covers 300 to 700 on this line, the result
// is 300 and 700. A line that misses the region keeps its stops.
Stops limit_stops(Stops stops, Axis axis, int line, int extent, const InnerRegion& inner) {
  const auto [near_side, far_side] = sides_ending(axis);
  const double near = inner.sides[near_side];
  const double far = inner.sides[far_side];
  const bool enclosed = near != 0 && near != -kMissingSidePosition && far != extent &&
                        far != kMissingSidePosition && far > near;
  const Interval span = span_on_line(axis, line, inner.scan_limit);
  if (!enclosed || span == Interval{kNoFirst, kNoLast}) return stops;
  return {std::min(stops.near, std::max(span.first, 0)),
          std::max(stops.far, std::min(span.last, extent - 1))};
}

// Both ends are multiples of four strictly inside the usable area: a top of 5 gives 8, a top of 4
// also gives 8, and a bottom of 999 gives 996.
Interval rows_to_search(ImageView image, const page_detect_settings_type& settings) {
  constexpr int kGrid = 4;
  const Rect area = settings.use_precrop_roi ? settings.precrop_roi.pixels : image.bounds();
  const int top = std::max(area.top, 0) + settings.offsets.top;
  const int bottom = std::min(area.bottom, image.height() - 1) - settings.offsets.bottom;
  return {(top + kGrid) / kGrid * kGrid, (bottom - 1) / kGrid * kGrid};
}

}  // namespace

LineSearch::LineSearch(ImageView image, const page_detect_settings_type& settings,
                       const PerSide<BackgroundModel>& models, std::span<const int> streaks)
    : image_(image),
      settings_(settings),
      models_(models),
      streaks_(streaks),
      rows_(rows_to_search(image, settings)) {
  for (Side side : kAllSides) edges_[side].assign(image.extent(axis_of(side)), kLineNotSearched);
  // Left empty for the local search, which turns mark_background into a no-op.
  if (!settings.local_bkg_search) known_background_ = make_image(image.format().as_gray(), 0);
}

// True means that the line was claimed now, not that an edge was found. A span too narrow to walk
// also returns true and leaves both edges at kLineWithoutEdge.
bool LineSearch::find_lr_edges_in_row(int row, const InnerRegion& inner) {
  const PerSide<int>& offsets = settings_.offsets;
  const int width = image_.width();
  if (row <= offsets.top || row >= image_.height() - 1 - offsets.bottom) return false;
  if (!claim(Axis::kHorizontal, row)) return false;

  const Interval span = settings_.use_precrop_roi
                            ? tetragon_span_at_row(row, settings_.precrop_roi.roi_expanded)
                            : Interval{offsets.left, width - 1 - offsets.right};
  // The reach keeps the whole neighbourhood of the outermost tested pixel inside the image.
  const int left = std::max(span.first, 0) + kNeighbourhoodColumnReach;
  const int right = std::min(span.last, width - 1) - kNeighbourhoodColumnReach;
  if (left > right) return true;
  Stops stops = limit_stops({std::max(left, right - kStopGap), std::min(left + kStopGap, right)},
                            Axis::kHorizontal, row, width, inner);
  const WalkRules rules = rules_for(Axis::kHorizontal);
  const bool relearn = relearn_is_due(Axis::kHorizontal, row);

  const WalkResult first =
      walk(Side::kLeft, row, {left, left + kRowStride, stops.near}, rules, relearn);
  if (first.edge) {
    // A walk without the double check moves in strides, so the right walk gets one stride of
    // margin; its last test then falls on the left edge or up to three columns to the right of it.
    // With the double check, the crossing itself ends check_distance before its stop, so for an
    // edge at 300 and a distance of 40 the stop is 260 and the crossing still ends at 300.
    const bool strode = !rules.double_check && !first.at_border;
    mark_background(row, {0, *first.edge - 2});
    stops.far = std::max(stops.far, *first.edge - (strode ? kRowStride : rules.check_distance));
  } else if (first.reached) {
    mark_background(row, {0, stops.near - 2});
    stops.far = std::max(stops.far, *first.reached - rules.check_distance);
  }
  // Comes after the other adjustments, so in an image 1000 wide the right walk may go on to column
  // 500 even when the left walk crossed more than that.
  stops.far = std::min(stops.far, width / 2);

  const WalkResult second =
      walk(Side::kRight, row, {right, right - kRowStride, stops.far}, rules, relearn);
  if (second.edge || second.reached) {
    mark_background(row, {second.edge.value_or(stops.far) + 1, width - 1});
  }
  return true;
}

// Streak columns are claimed before they are skipped, so they return true and stay without an
// edge.
bool LineSearch::find_tb_edges_in_column(int column, const InnerRegion& inner) {
  const PerSide<int>& offsets = settings_.offsets;
  const int height = image_.height();
  const Rect area = settings_.use_precrop_roi
                        ? settings_.precrop_roi.pixels.clipped_to(image_.bounds())
                        : image_.bounds();
  if (column < area.left + offsets.left + kNeighbourhoodColumnReach ||
      column > area.right - offsets.right - kNeighbourhoodColumnReach) {
    return false;
  }
  if (!claim(Axis::kVertical, column)) return false;

  const Interval span = settings_.use_precrop_roi
                            ? tetragon_row_extent(column, settings_.precrop_roi.roi_expanded)
                            : Interval{offsets.top, height - 1 - offsets.bottom};
  const int top = std::max(span.first, 0) + kNeighbourhoodRowReach;
  const int bottom = std::min(span.last, height - 1) - kNeighbourhoodRowReach;
  if (top >= bottom || streaks_[column] != 0) return true;
  // The walks end relative to the searched rows rather than to the column's own span, since those
  // rows are where the crossing starts at either end.
  Stops stops =
      limit_stops({std::max(top, rows_.last - kStopGap), std::min(bottom, rows_.first + kStopGap)},
                  Axis::kVertical, column, height, inner);
  const WalkRules rules = rules_for(Axis::kVertical);
  const bool relearn = relearn_is_due(Axis::kVertical, column);

  const WalkResult first = walk(Side::kTop, column, {top, rows_.first, stops.near}, rules, relearn);
  // The bottom walk need not repeat what the top walk crossed. Under the double check it goes one
  // check distance past the top edge: for an edge at row 400 and a distance of 30 the stop is 340,
  // and the crossing ends at row 370.
  if (!rules.double_check) {
    const int crossed = first.at_border ? *first.edge - kColumnStride : first.reached.value_or(0);
    stops.far = std::max(stops.far, crossed);
  } else if (first.edge && !first.at_border) {
    stops.far = std::max(stops.far, *first.edge - 2 * rules.check_distance);
  }
  walk(Side::kBottom, column, {bottom, rows_.last, stops.far}, rules, relearn);
  return true;
}

// Both sides are set together, so testing the near one is enough. The mark stays for the life of
// the object, which lets a finer sweep visit only new lines.
bool LineSearch::claim(Axis axis, int line) {
  const auto [near, far] = sides_ending(axis);
  if (edges_[near][line] != kLineNotSearched) return false;
  edges_[near][line] = edges_[far][line] = kLineWithoutEdge;
  return true;
}

// One error limit, taken from the left or top model, serves the walks from both ends.
WalkRules LineSearch::rules_for(Axis axis) const {
  const int white = settings_.thresholds_in_use().white;
  const BackgroundModel& model = models_[sides_ending(axis)[0]];
  WalkRules rules;
  rules.test = {settings_.bright_window,
                bkg_error_sum_limit(white, model, image_.bits(), settings_), known_background_};
  rules.local_search = settings_.local_bkg_search;
  rules.double_check = settings_.double_bkg_check != 0;
  if (rules.double_check) {
    const int distance = pixels_from_200ths(settings_.dist_bkg_check, image_.dpi(axis));
    rules.check_distance = std::max(distance, 0);
    // A step of at least 1 is needed, or the probing behind a change would never advance.
    rules.check_step = std::clamp(settings_.step_bkg_check, 1, image_.extent(axis));
  } else if (axis == Axis::kHorizontal) {
    rules.streaks = streaks_;
  }
  return rules;
}

// Every half inch.
bool LineSearch::relearn_is_due(Axis axis, int line) {
  // Called only for newly claimed lines. At 300 dpi the first relearning falls on the first such
  // line at or after 150, and both walks of that line get it.
  if (!settings_.local_bkg_search || line - last_relearnt_line_ < image_.dpi(other(axis)) / 2) {
    return false;
  }
  last_relearnt_line_ = line;
  return true;
}

WalkResult LineSearch::walk(Side side, int line, const WalkRange& range, const WalkRules& rules,
                            bool relearn) {
  // The model is passed by reference, so what this walk learns at its start is the background for
  // the side's next line.
  const WalkResult result = walk_to_page(image_, side, line, range, rules, relearn, models_[side]);
  edges_[side][line] = result.edge.value_or(kLineWithoutEdge);
  return result;
}

void LineSearch::mark_background(int row, Interval columns) {
  if (known_background_.empty() || columns.empty()) return;
  std::fill_n(known_background_.row(row) + columns.first, columns.length(), kWhite);
}

}  // namespace eqpx::pagedetect
