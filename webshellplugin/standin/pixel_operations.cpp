/*
 * Turns pictures by quarter turns and converts them between grey, black and white, and RGB. The
 * two operations are independent and share no state: each reads its input and builds a new pixel
 * buffer, or returns a copy of the picture when there is nothing to change. Both treat rows as
 * tightly packed, with no padding between them.
 */
#include "webshellplugin/standin/pixel_operations.h"

#include <cstring>
#include <vector>

#include "webshellplugin/kit/enums.h"

namespace webshell::standin {

namespace {

constexpr int kMidGrey = 128;

// Rec. 601 luma in 8-bit fixed point.
std::uint8_t luma(const std::uint8_t* pixel) {
  // The weights add up to 256, so white stays 255; pure red gives 77 * 255 >> 8 = 76.
  return static_cast<std::uint8_t>((77 * pixel[0] + 150 * pixel[1] + 29 * pixel[2]) >> 8);
}

}  // namespace

platform::PlatformImage rotateQuarterTurns(const platform::PlatformImage& picture,
                                           int quarterTurns) {
  // The remainder of a negative number is negative in C++, hence the added 4: -1 becomes 3, and 5
  // becomes 1.
  const int turns = ((quarterTurns % 4) + 4) % 4;
  if (turns == 0 || picture.empty()) return picture;
  const int width = picture.width(), height = picture.height(), channels = picture.channels();
  const int outWidth = turns == 2 ? width : height, outHeight = turns == 2 ? height : width;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(outWidth) * outHeight * channels);
  const std::uint8_t* in = picture.pixels();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int outX = 0, outY = 0;
      // In a picture 3 wide and 2 high, the top left pixel goes to (1, 0), the top right, after
      // one turn, and to (0, 2), the bottom left, after three.
      switch (turns) {
        case 1:
          outX = height - 1 - y;
          outY = x;
          break;
        case 2:
          outX = width - 1 - x;
          outY = height - 1 - y;
          break;
        default:
          outX = y;
          outY = width - 1 - x;
          break;
      }
      std::memcpy(&pixels[(static_cast<std::size_t>(outY) * outWidth + outX) * channels],
                  &in[(static_cast<std::size_t>(y) * width + x) * channels], channels);
    }
  }
  return platform::PlatformImage(outWidth, outHeight, picture.format(), std::move(pixels));
}

platform::PlatformImage convertToDepth(const platform::PlatformImage& picture, int bitsPerPixel) {
  if (picture.empty()) return picture;
  const std::size_t count = static_cast<std::size_t>(picture.width()) * picture.height();
  const int channels = picture.channels();
  const std::uint8_t* in = picture.pixels();
  if (bitsPerPixel == kit::kGrayscaleDepth || bitsPerPixel == kit::kBitonalDepth) {
    std::vector<std::uint8_t> grey(count);
    for (std::size_t i = 0; i < count; ++i) {
      // Grey input skips `luma`, which reads three bytes per pixel and would run past the end of
      // the buffer.
      const std::uint8_t level = channels == 1 ? in[i] : luma(in + i * channels);
      // A level of 127 becomes 0 and 128 becomes 255, still one byte per pixel.
      grey[i] = bitsPerPixel == kit::kBitonalDepth ? (level >= kMidGrey ? 255 : 0) : level;
    }
    return platform::PlatformImage(picture.width(), picture.height(), platform::PixelFormat::Gray8,
                                   std::move(grey));
  }
  if (bitsPerPixel == kit::kColorDepth && channels != 3) {
    std::vector<std::uint8_t> rgb(count * 3);
    for (std::size_t i = 0; i < count; ++i) {
      // Grey is repeated in all three channels; alpha is dropped without blending.
      for (int c = 0; c < 3; ++c) rgb[i * 3 + c] = in[i * channels + (channels == 1 ? 0 : c)];
    }
    return platform::PlatformImage(picture.width(), picture.height(), platform::PixelFormat::Rgb8,
                                   std::move(rgb));
  }
  return picture;
}

}  // namespace webshell::standin
