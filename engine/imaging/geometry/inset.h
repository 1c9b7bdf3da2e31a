// Shrinks a page's outline before measuring inside it, and blanks what lies outside.
#pragma once

#include <climits>

#include "engine/core/image.h"

namespace eqpx {

// Moves each side inwards, or outwards for a negative distance. Returns false and changes nothing
// if corners would come closer than 24 pixels, change places or not exist.
bool inset_tetragon(tetragon_type& tetragon, double distance);

// `tetragon` inset by `factor` 200ths of an inch, but by no more than a sixteenth of its extent.
tetragon_type set_inset_tetragon(const tetragon_type& tetragon, int factor, int dpi);

// For a 1-bit image. It works by bytes, so up to 8 pixels on the left and 16 on the right inside
// the tetragon turn white too.
void whiten_outside_tetragon(MutableImageView image, const tetragon_type& tetragon);

// How much longer a distance across the page's left side is than one across the rows: sqrt(1 +
// slope^2) for its slope in columns per row. 1 for a side without height.
double left_side_slant(const tetragon_type& tetragon);

// A tetragon moved inwards by trunc(slant x length) pixels, and that distance. Page clean-up
// measures its margins this way, across the slanted left side. The tetragon stays as it is where
// inset_tetragon would refuse.
struct SlantedInset {
  tetragon_type tetragon;
  int distance = 0;
};
SlantedInset inset_across_left_side(const tetragon_type& tetragon, double length,
                                    int max_distance = INT_MAX);

}  // namespace eqpx
