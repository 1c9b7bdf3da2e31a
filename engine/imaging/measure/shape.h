// The shape of a set of pixels: its direction, its projections and the strokes that it crosses.
#pragma once

#include <span>

#include "engine/core/runs.h"

namespace eqpx {

// The defaults stand for an empty set.
struct PrincipalAxis {
  double angle = 0;  // Degrees from the x axis, clockwise on the page, of the larger spread.
  double ratio = 1;  // The smaller spread over the larger: 0 for a line, 1 for a blob.
};

PrincipalAxis principal_axis_angle(std::span<const Point> points);
PrincipalAxis estimate_line_angle(const region_type& region);

// Of the black pixels of a 1-bit image inside `area`, which is clipped.
PrincipalAxis estimate_area_angle(ImageView image, const Rect& area);

// Pixel counts, indexed from the top and the left of the region's box.
struct RegionProjections {
  Vector<int> rows;
  Vector<int> columns;
  bool is_frame = false;  // Four nearly whole bars around an open inside.
};

RegionProjections region_projections(const region_type& region);

// Stroke counts, indexed from the top and the left of the region's box.
struct RunProfiles {
  Vector<int> rows;          // Runs.
  Vector<int> columns;       // Lower edges.
  int row_crossings = 0;     // The rows with more than three.
  int column_crossings = 0;  // The columns with more than three.
};

// `image` is the 1-bit image of the region, which may be black or white in it.
RunProfiles region_run_profiles(const region_type& region, ImageView image);

}  // namespace eqpx
