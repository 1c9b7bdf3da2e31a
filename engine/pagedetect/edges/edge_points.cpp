/*
 * Filters the raw positions of one sweep into edge points and labels each by how it may be used
 * later. For both sides that end the scan lines, find_page_edge_points compares each position with
 * those one step before and after it, and drops it if one is missing, if the run jumps, or if the
 * position belongs to the opposite side. choose_scan_density supplies the step for such a sweep,
 * finer for smaller images.
 */
#include "engine/pagedetect/edges/edge_points.h"

#include <cstdlib>

#include "engine/pagedetect/page_outline.h"
#include "engine/pagedetect/side_frame.h"

namespace eqpx {
namespace {

using namespace pagedetect;

// A position this close to the image's border is the border, not the page.
constexpr PerSide<int> kBorderPixels = {4, 4, 2, 2};

// Whether three consecutive positions run one way without a jump, or bend only a little.
bool is_continuous(int previous, int position, int next, int step, int max_jump_steps) {
  // With a step of 10 and 3 jump steps, the limit is 30: 100, 110, 135 passes, but 100, 110, 145
  // does not. The product is 64 bits wide so that a large setting cannot overflow.
  const int64_t jump = int64_t{max_jump_steps} * step;
  const int max_bend = step < 12 ? 2 : step / 4;
  const int before = position - previous;
  const int after = next - position;
  const auto [least, most] = std::minmax(before, after);
  // The last test looks only at the bend, so an even run passes however steep it is: 100, 140, 180
  // has a bend of 0. It also lets 100, 101, 100 through, where the direction changes.
  return (least >= 0 && most < jump) || (most <= 0 && least > -jump) || most - least <= max_bend;
}

// Two positions too close to span a page are one edge, seen from both ends.
bool belongs_to_opposite_side(const ScanLines& scan, Side side, int line) {
  const int near = scan.near_positions[line];
  const int far = scan.far_positions[line];
  if (near < 0 || far < 0 || far - near >= kMinPagePixels) return false;
  // The edge goes to the side whose end of the page range is nearer, and to the far side on a tie.
  // In a range from 0 to 999, a close pair at 100 and 104 stays with the near side.
  return is_near(side) !=
         (std::abs(near - scan.page_range.first) < std::abs(scan.page_range.last - far));
}

}  // namespace

ScanDensity choose_scan_density(bool white_background, int width, int height,
                                const page_detect_settings_type& settings) {
  const int step = white_background ? settings.step_white_bkg : settings.step_black_bkg;
  const int divisor = width + height < settings.medium_page_perimeter  ? 4
                      : width + height < settings.large_page_perimeter ? 2
                                                                       : 1;
  // A step of 8 becomes 2, 4 or 8 by image size, and a step of 3 divided by 4 is raised to 1,
  // because a step of 0 would keep the scan loop from advancing. The image must not be empty, or
  // the clamp's bounds would cross.
  return {std::clamp(step / divisor, 1, width + height),
          white_background ? settings.min_num_edge_neighbors_white_bkg
                           : settings.min_num_edge_neighbors_black_bkg};
}

void find_page_edge_points(const ScanLines& scan, const page_detect_settings_type& settings,
                           edges_struct& edges) {
  for (Side side : sides_ending(scan.axis)) {
    const std::span<const int> positions = is_near(side) ? scan.near_positions : scan.far_positions;
    Vector<edge_point>& points = edges.points[side];
    points.clear();
    for (int line = scan.lines.first; line <= scan.lines.last; line += scan.step) {
      // Both neighbours must exist in the list before they are read below.
      if (line < scan.step || line + scan.step >= count_of(positions)) continue;
      const int previous = positions[line - scan.step];
      const int position = positions[line];
      const int next = positions[line + scan.step];
      if (std::min({previous, position, next}) < 0 || belongs_to_opposite_side(scan, side, line) ||
          !is_continuous(previous, position, next, scan.step, settings.max_edge_jump_mult)) {
        continue;
      }
      const int from_border = is_near(side) ? position : scan.length - 1 - position;
      // The border test comes first, so even a steep stretch there counts as the image's border.
      // Otherwise the limit is 45 degrees: with a step of 10, a change of 19 over the two steps is
      // kept for a side and one of 20 is steep.
      const int label = from_border <= kBorderPixels[side]          ? kAddedPointLabel
                        : std::abs(next - previous) < 2 * scan.step ? kFirstTubeLabel
                                                                    : kSteepPointLabel;
      const double_point_type point = point_at(side, 1.0 * line, 1.0 * position);
      points.push_back({point.x, point.y, label});
    }
  }
}

}  // namespace eqpx
