// The largest or the smallest value around each pixel of an 8-bit image, in a square of 2 radius +
// 1 pixels cut at the image's border: a gray dilation and erosion, for questions such as "is some
// pixel near here darker than this" that would otherwise search a window for every pixel.
#pragma once

#include "engine/core/image.h"

namespace eqpx {

// kImageParam unless the source is 8-bit with one channel.
Status max_in_windows(ImageView source, int radius, Image& result);
Status min_in_windows(ImageView source, int radius, Image& result);

}  // namespace eqpx
