// Conversions between 1-bit, gray and colour, and inversion. Routines that take a
// MutableImageView write into an image made by the caller, and return kImageParam unless its size
// and resolutions are the source's.
#pragma once

#include <array>

#include "engine/core/image.h"

namespace eqpx {

// Gray is the weighted mean of the channels, truncated.
struct GrayWeights {
  int blue = 1;
  int green = 7;
  int red = 2;

  bool operator==(const GrayWeights&) const = default;
};

// A gray source is copied. kImageParam also for weights that add up to 0.
Status convert_to_gray_weighted(ImageView source, GrayWeights weights, MutableImageView gray);

// A new gray image of a source of any depth. The weights must not add up to 0.
Image make_gray(ImageView source, GrayWeights weights = {});

// Writes 0 or 255 into every byte of a gray or colour image, which may be larger than the source.
Status expand_bitonal_to_gray(ImageView source, MutableImageView destination);

// Writes the gray value into every byte of a colour pixel.
Status expand_gray_to_color(ImageView source, MutableImageView destination);

// A new 1-bit image, black where gray (by the default weights) is below the threshold, which is
// taken as a byte. A 1-bit source is copied. `result` may be the source itself.
Status threshold_image_fixed(ImageView source, int threshold, Image& result);

// Inverts every byte, padding included. The two images may be the same, as they may below.
void invert_image(ImageView source, MutableImageView destination);

// Inverts gray or colour pixels, between three and four channels if need be. Ignores 1-bit images.
void copy_inverted_pixels(ImageView source, MutableImageView destination);

// Blue, green and red as gray images.
using ColorPlanes = std::array<Image, 3>;

ColorPlanes split_color_planes(ImageView source);

// A fourth byte becomes 255. In the second form blue and red have half the size, rounded up.
void merge_color_planes(const ColorPlanes& planes, MutableImageView destination);
void merge_color_planes_half(const ColorPlanes& planes, MutableImageView destination);

}  // namespace eqpx
