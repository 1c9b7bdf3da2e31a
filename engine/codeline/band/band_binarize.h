// Turns a straightened band, gray or colour, into an upright 1-bit image.
#pragma once

#include <optional>

#include "engine/core/image.h"

namespace eqpx::codeline {

// Turns the band upright, then evens out the shade of the paper along it and binarises. `level`,
// 1 to 5, is the strength of clean-up and contrast; the turns are anticlockwise.
Status binarize_band_image(ImageView band, std::optional<int> level, int quarter_turns,
                           Image& result);

// Whitens a printed pattern behind the characters: what is nearer to its column's paper than to the
// ink around. `ink_threshold` is the level at which the characters were found.
void suppress_band_background(MutableImageView band, Axis axis, int ink_threshold);

}  // namespace eqpx::codeline
