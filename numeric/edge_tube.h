// How far a point of a page's edge may stray from the side that is fitted through it.
#pragma once

#include <algorithm>
#include <limits>
#include <span>

#include "numeric/tetragon.h"

namespace numeric {

// The tube width in pixels of one side: 1 up to a length of 400 pixels, rising to 5 at 2200. The
// length is that of the smooth points (labels above 10) in the coordinate `along` the side:
// &edge_point::y for the left and right sides, &edge_point::x for the top and bottom.
inline double determine_error_thr(std::span<const edge_point> side, double edge_point::*along) {
  constexpr int kLastRoughLabel = 10;
  constexpr double kShortSidePixels = 400;
  constexpr double kPixelsPerTubePixel = 450;
  double first = std::numeric_limits<double>::infinity();
  double last = -first;
  for (const edge_point& point : side) {
    if (point.label <= kLastRoughLabel) continue;
    first = std::min(first, point.*along);
    last = std::max(last, point.*along);
  }
  return std::clamp(1 + (last - first - kShortSidePixels) / kPixelsPerTubePixel, 1.0, 5.0);
}

}  // namespace numeric
