// The band around a side's predicted position, as spans of columns.
#pragma once

#include "numeric/corridor.h"
#include "vel/machine_vision/geometry/tetragon_geometry.h"

namespace tavex::vel::machine_vision {

using numeric::compute_starts_stops_for_tetragon;
using numeric::CorridorRows;

// Not finite where two sides are parallel.
inline tetragon_type determine_linear_tetragon_corners_from_sides(
    const linear_tetragon_sides_type& sides) {
  return numeric::corners_from_side_lines(sides);
}

// The columns that a tetragon covers on a row, within 9999 either way; inverted if it misses it.
inline numeric::Interval estimate_first_and_last_black_in_line(int row, const tetragon_type& t) {
  const numeric::Interval span = numeric::tetragon_span_at_row(row, t);
  return {std::clamp(span.first, numeric::kNoLast, numeric::kNoFirst),
          std::clamp(span.last, numeric::kNoLast, numeric::kNoFirst)};
}

// The rows that `sides` enclose of a width x height image, once both are scaled by `scale`.
// `corners` receives the corridor's scaled corners.
inline CorridorRows determine_starts_stops_for_corridor(double scale, int width, int height,
                                                        const linear_tetragon_sides_type& sides,
                                                        tetragon_type* corners = nullptr) {
  if (corners) {
    *corners = determine_linear_tetragon_corners_from_sides(sides);
    scale_tetragon(scale, *corners);
  }
  return {width, height, scale, sides};
}

}  // namespace tavex::vel::machine_vision
