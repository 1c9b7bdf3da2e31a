// Fits a turned rectangle to the points found on the four edges of a page.
#pragma once

#include "engine/core/geometry.h"
#include "engine/records/page_edges.h"
#include "numeric/edge_tube.h"

namespace eqpx {

// How far, in pixels, a point may lie from each side.
using tube_thr_type = PerSide<double>;

using numeric::determine_error_thr;
tube_thr_type determine_error_thr(const edges_struct& edges);

// The position of a right or bottom side that was not found; its negative for left and top.
inline constexpr double kMissingSidePosition = 100000;

// The left and right sides are x + slope y = position, the top and bottom y - slope x = position.
struct side_tube_stats_type {
  int total_support = 0;
  double slope = 0;
  PerSide<double> position{-kMissingSidePosition, kMissingSidePosition, -kMissingSidePosition,
                           kMissingSidePosition};
  PerSide<int> support;  // The points with a label above 2 that lie in the side's tube.
  PerSide<int> percent;  // Left to page detection: the support as a share of the side.

  // The position that `side` would have if it passed through `point`.
  double position_through(Side side, const edge_point& point) const {
    return is_vertical(side) ? point.x + slope * point.y : point.y - slope * point.x;
  }
};

// Fits the points that carry `label`, raising by one the label of each that lies outside its tube.
// Returns the largest percentage that any side keeps of all its points, or 0 if fewer than
// `min_count` are left in all or they give no slope.
int estimate_side_tube_stats(int min_count, int label, edges_struct& edges,
                             side_tube_stats_type& stats);

tetragon_type common_slope_rectangle_corners(const side_tube_stats_type& stats);

}  // namespace eqpx
