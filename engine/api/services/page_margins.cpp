/*
 * Moves the four sides of an outline as lines and intersects them again for the new corners,
 * writing the result only on success.
 */
#include "engine/api/services/page_margins.h"

#include <cmath>

namespace eqpx {

Status offset_tetragon_by_margins(const tetragon_type& outline, double width, double height,
                                  const PerSide<double>& margins, tetragon_type& result) {
  if (width <= -(margins.left + margins.right) || height <= -(margins.top + margins.bottom)) {
    return Status::kImageParam;
  }
  // Each side moves on along the way that leads to it from the opposite one.
  linear_tetragon_sides_type moved{};
  for (Side side : kAllSides) {
    const linear_side_type own = line_of_side(outline, side);
    const linear_side_type facing = line_of_side(outline, opposite(side));
    const double share = margins[side] / (is_vertical(side) ? width : height);
    // With an own offset of 0, a facing one of 100, a width of 50 and a margin of 5, the share is
    // 0.1 and the side moves outwards to -10.
    at(moved, side) = {(1 + share) * own.slope - share * facing.slope,
                       (1 + share) * own.offset - share * facing.offset};
  }
  const tetragon_type corners = corners_from_side_lines(moved);
  for (auto corner : kCorners) {
    // An infinite or undefined coordinate makes the sum non-finite as well, so one test covers
    // both.
    if (!std::isfinite((corners.*corner).x + (corners.*corner).y)) return Status::kImageParam;
  }
  result = corners;
  return Status::kOk;
}

}  // namespace eqpx
