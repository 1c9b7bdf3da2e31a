/*
 * Searches the corridors around a document for straight lines on their edges. Scanning a side sets
 * a border line to fall back on, has the marker fill an edge image, searches it for lines within
 * the allowed angles, and takes the strongest. Bottom and top come first, because their lines cut
 * off the corridors of the left and right sides.
 */
#include "vel/machine_vision/detectors/outline/side_scan.h"

namespace tavex::vel::machine_vision {
namespace {

constexpr double kUnbounded = 999999.9;

// The lines that enclose a side's corridor; `ends` cut it off.
linear_tetragon_sides_type enclose(const SideScanPlan& plan, Side side,
                                   const std::array<linear_side_type, 2>& ends) {
  linear_tetragon_sides_type bounds{};
  const auto [near, far] = numeric::sides_ending(axis_across(side));
  at(bounds, near) = {plan.slopeOf(side), plan.corridors[side].from};
  at(bounds, far) = {plan.slopeOf(side), plan.corridors[side].to};
  // The first neighbour is the left or the top side, so `ends` must come as left and right, or as
  // top and bottom.
  const auto [first, last] = neighbours_of(side);
  at(bounds, first) = ends[0];
  at(bounds, last) = ends[1];
  return bounds;
}

CorridorRows rowsWithin(const SideScanPlan& plan, const linear_tetragon_sides_type& bounds) {
  return determine_starts_stops_for_corridor(1.0 / plan.step, plan.frame.width, plan.frame.height,
                                             bounds);
}

SideSearch searchFor(const SideScanPlan& plan, Side side) {
  const auto [width, height] = plan.grid;
  const double angle = angle_of_slope(plan.slopeOf(side));
  const double least = angle - plan.toleranceOf(side);
  const double most = angle + plan.toleranceOf(side);
  // A grid of 450 x 300 cells gives a count of 450 + 300 + 450 = 1200.
  const int binCount = width + height + std::max(width, height);
  return {.axis = axis_of(side),
          .other_border = is_near(side),
          .scale = plan.step,
          .angle_min = least,
          .angle_max = most,
          .bins = BinRange::for_angles(binCount, least, most, is_vertical(side) ? height : width),
          .half_width = plan.halfWidth};
}

bool scanSide(const SideScanPlan& plan, const EdgeMarker& markEdges, Side side,
              const std::array<linear_side_type, 2>& ends, ScannedSide& found) {
  const int extent = is_vertical(side) ? plan.frame.width : plan.frame.height;
  // Set before the early returns, so that later scans and the outline's fallback have a line to
  // use. For the right side of a frame 1000 wide with step 4 it is x = 995.
  found.line = {0, is_near(side) ? 0 : extent - plan.step - 1.0};
  found.edges = cv::Mat(plan.grid, CV_8UC1, cv::Scalar(kQuietCell));

  // Contrast is judged over the corridor's whole length; lines are sought between its ends.
  found.rows = rowsWithin(
      plan, enclose(plan, side, {{{ends[0].slope, -kUnbounded}, {ends[1].slope, kUnbounded}}}));
  // Too little contrast is no failure: the side keeps its border line and has no candidates.
  if (!markEdges(side, found.rows, found.edges)) return true;

  const linear_tetragon_sides_type bounds = enclose(plan, side, ends);
  found.rows = rowsWithin(plan, bounds);
  if (!determine_side_boundary(plan.settings, searchFor(plan, side), found.edges, bounds,
                               found.rows, found.candidates)) {
    return false;
  }
  if (found.candidates[0].peaks[0].found()) {
    found.line = choose_lms_angle_and_shift2(plan.choosePercent, found.candidates).line;
  }
  return true;
}

}  // namespace

cv::Size roundedGrid(cv::Size frame, int step) {
  // 1002 pixels at step 4 are 250.5 and round to 250, as cvRound takes a half to the even number.
  // A single pixel gives 0 cells, an empty grid that scanSides refuses.
  const double factor = 1.0 / step;
  return {cvRound(frame.width * factor), cvRound(frame.height * factor)};
}

std::optional<PerSide<ScannedSide>> scanSides(const SideScanPlan& plan,
                                              const EdgeMarker& markEdges) {
  if (plan.grid.empty()) return std::nullopt;
  PerSide<ScannedSide> sides;
  const double upright = plan.slopeOf(Side::kLeft);
  const std::array<linear_side_type, 2> flanks = {
      {{upright, 0}, {upright, plan.frame.width - 1.0}}};
  if (!scanSide(plan, markEdges, Side::kBottom, flanks, sides.bottom)) return std::nullopt;
  // Without a search the top keeps its default line y = 0, where the corridors of the left and
  // right sides then begin.
  if (plan.searchTop && !scanSide(plan, markEdges, Side::kTop, flanks, sides.top)) {
    return std::nullopt;
  }
  for (Side side : {Side::kLeft, Side::kRight}) {
    if (!scanSide(plan, markEdges, side, {sides.top.line, sides.bottom.line}, sides[side])) {
      return std::nullopt;
    }
  }
  return sides;
}

}  // namespace tavex::vel::machine_vision
