/*
 * Searches a mask for lines by projecting it over a range of angles, picks among lines by where
 * they cross another, and intersects four sides into corners. Both searches share one plan, so
 * their angles, bins and vote floors agree; one yields the strong peaks, the other just the
 * strongest. Results are written only after the step that can fail, so a caller's earlier value
 * survives an error.
 */
#include "engine/codeline/sides/side_lines.h"

#include <cmath>

#include "engine/codeline/sides/side_mask.h"
#include "numeric/side_frame.h"

namespace eqpx::sidesearch {
namespace {

// Of the corridor's rows: the votes that a line must exceed.
constexpr int kVerticalFloorPercent = 80;
constexpr int kHorizontalFloorPercent = 100;

LineSearch plan(const BoundarySearch& search, ImageView mask) {
  const Axis axis = axis_of(search.side);
  const int length = mask.extent(axis);
  const int bin_count = mask.width() + mask.height() + std::max(mask.width(), mask.height());
  // At a length of 1000 pixels the angle step is atan(1/1000) / 2, about 0.029 degrees. The half
  // width carries a sign, so that it reaches outward from the side.
  return {.axis = axis,
          .scale = search.scale,
          .angle_min = search.angle_min,
          .angle_max = search.angle_max,
          .angle_step = degrees(std::atan2(1, length)) / 2,  // Half a pixel over the whole length.
          .angle_window = search.angle_window,
          .bins = BinRange::for_angles(bin_count, search.angle_min, search.angle_max, length),
          .min_rows_percent =
              is_vertical(search.side) ? kVerticalFloorPercent : kHorizontalFloorPercent,
          .secondary_percent = search.strong_percent(),
          .extent_percent = search.extent_percent,
          .half_width = -inward(search.side) * search.edge_width};
}

}  // namespace

Status determine_side_boundary(const BoundarySearch& search, ImageView mask,
                               const CorridorRows& corridor, const Outline& bounds,
                               Vector<Line>& lines) {
  SideCandidates candidates;
  if (!find_side_candidates(plan(search, mask), rows_of(mask), corridor, bounds, candidates)) {
    return Status::kImageProcessing;
  }
  drop_weak_peaks(candidates, search.strong_percent());
  // Cleared only now, so a failed search leaves the old lines. The result can be empty with kOk,
  // and callers must handle that.
  lines.clear();
  for_each_peak(candidates, [&](const proj_peak_type& peak) { lines.push_back(peak.line()); });
  return Status::kOk;
}

Status find_strongest_line(const BoundarySearch& search, ImageView mask,
                           const CorridorRows& corridor, const Outline& bounds, Line& line) {
  LinePeaks peaks;
  if (!find_line_peaks(plan(search, mask), rows_of(mask), corridor,
                       reduced_bounds(bounds, search.scale), peaks)) {
    return Status::kImageProcessing;
  }
  // Finding no peak is no error: the line keeps the value it came with.
  if (peaks[0].found()) line = peaks[0].line();
  return Status::kOk;
}

// There must be at least one line, since std::ranges::min has no result for an empty range. The
// sign lets one minimum serve both directions: with inward at +1, crossings at 40 and 55 give 40;
// at -1 the keys are -40 and -55, and 55 wins.
Line choose_line_towards(Side direction, std::span<const Line> lines, Line cross_line) {
  return std::ranges::min(lines, {}, [&](Line line) {
    const Position point = crossing(direction, line, cross_line);
    return inward(direction) * across(direction, point);
  });
}

Status enclose(const Outline& sides, tetragon_type& corners) {
  const std::optional<LinearTetragon> tetragon = determine_linear_tetragon(sides);
  if (!tetragon) return Status::kBadExternalPage;
  corners = tetragon->corners;
  return Status::kOk;
}

Status determine_linear_tetragon_and_sides(const StraighteningRequest& request,
                                           const Outline& sides, StraightenedTetragon& tetragon) {
  const std::optional<LinearTetragon> enclosed = determine_linear_tetragon(sides);
  if (!enclosed) return Status::kBadExternalPage;
  const auto straightened = determine_tetragon_sides_and_HT(request, *enclosed);
  if (!straightened) return Status::kImageProcessing;
  tetragon = *straightened;
  return Status::kOk;
}

}  // namespace eqpx::sidesearch
