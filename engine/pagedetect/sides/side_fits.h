// Fits a line or a parabola to the smooth points of one side of a page.
#pragma once

#include <optional>

#include "engine/core/image.h"
#include "engine/records/page_edges.h"

namespace eqpx::pagedetect {

// The points of one side in an image; those at its borders take no part.
struct SidePoints {
  Side side;
  std::span<const edge_point> points;
  Rect image;
  double tube;  // How far, in pixels, a point may lie from the side that it supports.
};

// Empty when too few points agree.
std::optional<tetragon_side_type> fit_straight_side(const SidePoints& side);

// From the first to the last smooth point that supports `curve`, along the side. Without any, the
// ends are very large and in the wrong order.
Interval support_extent(const SidePoints& side, const tetragon_side_type& curve);

// Fits the points within `reach` of the straight `line`. `curve` becomes the parabola if that is
// supported along most of the side, which runs `from` one corner `to` the other, and else the line.
Status check_side_parabolic(const SidePoints& side, const tetragon_side_type& line, double reach,
                            double from, double to, tetragon_side_type& curve);

}  // namespace eqpx::pagedetect
