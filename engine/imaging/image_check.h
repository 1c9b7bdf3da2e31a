// The check that the page clean-up routines make on an image before reading a pixel of it.
#pragma once

#include "engine/core/image.h"
#include "engine/core/status.h"

namespace eqpx {

// kBadDpi without a resolution on either axis, kBadWidthHeight for an empty image, and
// kBadLineWidth when the stride is shorter than a row's pixels (8 to a byte on a 1-bit image).
[[nodiscard]] Status check_image(ImageView image);

}  // namespace eqpx
