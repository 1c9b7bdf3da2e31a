// Fits an image of any depth into a box and fills what is left over.
#pragma once

#include <optional>

#include "engine/core/image.h"

namespace eqpx {

enum class Alignment { kStart = 0, kCentre = 1, kEnd = 2 };

struct BoxFit {
  // With neither side positive the box is the scaled image itself.
  int width = 0;
  int height = 0;
  // Gray images take its red, and 1-bit images white if red is over 128. Without a colour, the
  // median of a ring just inside the image's border is used.
  std::optional<Rgb> fill;
  Alignment horizontal = Alignment::kStart;
  Alignment vertical = Alignment::kStart;
  float factor = 0;  // If not positive, the largest with which the image fits.
};

// With no factor and no whole box, `result` is empty and the status kOk. kBadWidthHeight if the
// scaled image overflows the box by more than a pixel. Fails for a malformed source.
Status scale_image_into_box(ImageView source, const BoxFit& box, Image& result);

}  // namespace eqpx
