// Converts between the engine's images and a host's pixels of alpha, red, green and blue bytes.
#pragma once

#include <optional>

#include "engine/core/image.h"

namespace eqpx {

// Each pixel is the rounded mean of a block of `factor` x `factor`, 1 to 4; the resolutions stay.
// kImageParam unless the source has four channels.
Status argb_to_bgr(ImageView argb, int factor, Image& bgr);

// Without `alpha`, gray and 1-bit pixels repeat their level there and colour pixels are opaque.
Status bgr_to_argb(ImageView source, std::optional<uint8_t> alpha, Image& argb);

}  // namespace eqpx
