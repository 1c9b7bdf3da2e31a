// Turns and scales a gray or colour image by any amount. To straighten a page see deskew.h.
#pragma once

#include <cstdint>

#include "engine/core/image.h"
#include "engine/imaging/tone/curves.h"

namespace eqpx {

enum class Interpolation { kBilinear, kCubic };

struct AreaRotation {
  float angle = 0;  // Degrees, clockwise on screen.
  float x_scale = 1;
  float y_scale = 1;
  // The point of the source that lands on the given point of the destination.
  float source_x = 0;
  float source_y = 0;
  float destination_x = 0;
  float destination_y = 0;
  Interpolation interpolation = Interpolation::kBilinear;
  uint8_t fill = 0;                  // For pixels whose neighbours are not all in the source.
  const ToneTable* gamma = nullptr;  // Applied to the source's values and to the fill.
};

// Writes every pixel of `destination`. kImageParam unless both are gray, or colour images with as
// many channels, and the scales are not 0. The second form fills with a colour of its own.
Status rotate_image_area(ImageView source, const AreaRotation& rotation,
                         MutableImageView destination);
Status rotate_image_area(ImageView source, const AreaRotation& rotation, Rgb fill,
                         MutableImageView destination);

}  // namespace eqpx
