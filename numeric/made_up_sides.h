// What is needed to make up the sides of a page that were not seen.
#pragma once

#include <cmath>
#include <iterator>

#include "numeric/tetragon.h"

namespace numeric {

inline constexpr int kMaxExtraEdges = 40;

// The label of points that only bound the page: border crossings and kept corners.
inline constexpr int kAddedPointLabel = 2;

// Appends to the `extra_edges` of an edge set, unless they are full.
template <class Edges>
void add_extra_edge(double_point_type point, Edges& edges) {
  if (std::ssize(edges.extra_edges) < kMaxExtraEdges) {
    edges.extra_edges.push_back({point.x, point.y, kAddedPointLabel});
  }
}

// The slope of an angle (radians), or of another slope, turned back towards 0 by the share
// `damping`.
inline double damped_slope(double angle, double damping) { return std::tan(angle * (1 - damping)); }
inline double fake_slant(double slope, double damping) {
  return damped_slope(std::atan(slope), damping);
}

}  // namespace numeric
