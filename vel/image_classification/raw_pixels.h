// Pixel buffers that a caller owns, borrowed as an image: 1 bit (packed), 8 bits (grey), 24 bits
// (blue, green, red) or 32 bits (the same and a fourth byte) a pixel, at 200 dpi.
#pragma once

#include "jnx/qpxwrapper/qpx_image.h"

namespace tavex::jnx::image_classification::native {

// The image's status; VEQPX_IP_BAD_CHANNEL_ERROR (-6) for another depth.
int borrowPixels(qpxwrapper::native::QpxImage& image, unsigned char* pixels, int width, int height,
                 int bitsPerPixel, int stride);

}  // namespace tavex::jnx::image_classification::native
