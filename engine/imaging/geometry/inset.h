// Shrinks a page's outline before measuring inside it, and blanks what lies outside.
#pragma once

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

}  // namespace eqpx
