// Borrows a caller's pixels without copying them.

#include "vel/image_classification/raw_pixels.h"

namespace tavex::jnx::image_classification::native {
namespace {

// Maps a bits-per-pixel count to the depth and channel count that QpxImage::fromBuffer takes, and
// refuses other counts before the pixels are handed over.
constexpr int kBufferDpi = 200;
constexpr int kUnsupportedDepth = -6;

}  // namespace

int borrowPixels(qpxwrapper::native::QpxImage& image, unsigned char* pixels, int width, int height,
                 int bitsPerPixel, int stride) {
  int bits = 0;
  int channels = 0;
  switch (bitsPerPixel) {
    case 1:
      bits = 1;
      channels = 1;
      break;
    case 8:
      bits = 8;
      channels = 1;
      break;
    case 24:
    case 32:
      // The depth is 24 for both; only the channel count differs, 24 / 8 = 3 and 32 / 8 = 4.
      bits = 24;
      channels = bitsPerPixel / 8;
      break;
    default:
      image.release();
      return kUnsupportedDepth;
  }
  return image.fromBuffer(pixels, width, height, stride, bits, channels, kBufferDpi, kBufferDpi,
                          false);
}

}  // namespace tavex::jnx::image_classification::native
