// Distances in the plane.
#pragma once

#include <cmath>

#include "numeric/tetragon.h"

namespace numeric {

inline double length_of(double_point_type from, double_point_type to) {
  const double dx = to.x - from.x;
  const double dy = to.y - from.y;
  return std::sqrt(dx * dx + dy * dy);
}

// From `point` to the line through `first` and `second`, or to `first` when the two coincide.
inline double point_line_distance(double_point_type first, double_point_type second,
                                  double_point_type point) {
  return std::abs(signed_distance_to_line(first, second, point));
}

}  // namespace numeric
