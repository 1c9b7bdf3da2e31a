// Quarter and half turns and flips of images of any depth. A quarter turn also exchanges the
// resolutions. `result` is replaced, and may be the source itself. For points see rotate_point.
#pragma once

#include "engine/core/image.h"

namespace eqpx {

// Anticlockwise; 0 copies. kImageParam for a count outside 0..3.
Status rotate_image_quadrant(ImageView source, int quarter_turns, Image& result);

Status rotate_image_ccw90(ImageView source, Image& result);
Status rotate_image_cw90(ImageView source, Image& result);
Status rotate_image_180(ImageView source, Image& result);

// Pixel (x, y) moves to (y, x).
Status transpose_image(ImageView source, Image& result);

void flip_image_vertical(MutableImageView image);

}  // namespace eqpx
