// Turns the mask of one side into candidate lines, and four lines into a tetragon.
#pragma once

#include "engine/core/image.h"
#include "numeric/linear_tetragon.h"
#include "numeric/side_boundary.h"

namespace eqpx::sidesearch {

using Line = linear_side_type;
using Outline = linear_tetragon_sides_type;
using Position = double_point_type;

// What lies `share` of the way from one to the other; a share outside 0 to 1 leads beyond them.
constexpr Position between(Position from, Position to, double share) {
  return {from.x + (to.x - from.x) * share, from.y + (to.y - from.y) * share};
}
constexpr Line between(Line from, Line to, double share) {
  return {from.slope + (to.slope - from.slope) * share,
          from.offset + (to.offset - from.offset) * share};
}

// Angles are degrees; percentages are of a peak's votes.
struct BoundarySearch {
  Side side = Side::kBottom;
  int scale = 1;  // From the mask to the coordinates of the bounds and of the lines found.
  double angle_min = 0;
  double angle_max = 0;
  double angle_window = 0;
  int extent_percent = 0;  // For a bin to belong to a peak.
  int extra_percent = 0;   // On top of that, for a further line to count.
  int edge_width = 0;      // The most that an edge spreads either way, in pixels of the mask.

  int strong_percent() const { return truncate(1.0 * extent_percent + extra_percent); }
};

// The strong lines of the corridor, each at the outer border of its peak. kImageProcessing when the
// angles are so steep that a line leaves the projections.
Status determine_side_boundary(const BoundarySearch& search, ImageView mask,
                               const CorridorRows& corridor, const Outline& bounds,
                               Vector<Line>& lines);

// Replaces `line` by the strongest of them, if there is one.
Status find_strongest_line(const BoundarySearch& search, ImageView mask,
                           const CorridorRows& corridor, const Outline& bounds, Line& line);

// The first of some lines of `side` that meets `cross_line` farthest towards `direction`.
Line choose_line_towards(Side direction, std::span<const Line> lines, Line cross_line);

// kBadExternalPage when the sides enclose nothing; kImageProcessing when there is no homography.
Status enclose(const Outline& sides, tetragon_type& corners);
Status determine_linear_tetragon_and_sides(const StraighteningRequest& request,
                                           const Outline& sides, StraightenedTetragon& tetragon);

// The line along the image's first or last row or column.
inline Line border_line(const ImageBase& image, Side side) {
  const Rect bounds = image.bounds();
  return {0, 1.0 * at(bounds, side)};
}

}  // namespace eqpx::sidesearch
