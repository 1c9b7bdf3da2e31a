// 3 x 3 filters for gray and colour images. A `destination` is another image of the source's size
// and depth. kImageParam if it is not. Blurring and sharpening refuse a 1-bit source in the same
// way, and make a fourth byte 255.
#pragma once

#include "engine/core/image.h"

namespace eqpx {

// Weights 1 2 1 in both directions, truncated. A border of two pixels is copied.
Status blur_3x3_binomial(ImageView source, MutableImageView destination);

// Adds the Laplacian divided by `strength`, which is 1 (sharpest), 2 or 4; else kImageParam. A
// border of two pixels keeps its values.
Status sharpen_image(MutableImageView image, int strength);
Status sharpen_image_core(ImageView source, int strength, MutableImageView destination);

// Blurs only the large areas that look like a halftone screen. `destination` starts as a copy.
// A 1-bit image is left alone.
Status smooth_with_component_mask(ImageView source, MutableImageView destination);

}  // namespace eqpx
