/*
 * Takes the extreme of a square window in two passes. The first stores each pixel's extreme along
 * its row, and the second combines those over the neighbouring rows, so a pixel costs about twice
 * 2 radius + 1 steps instead of the square of that. Maximum and minimum share the code and differ
 * in the function passed in.
 */
#include "engine/imaging/filter/window_extrema.h"

#include <algorithm>

namespace eqpx {
namespace {

// Rows first, then columns: a square window is the two one-dimensional ones in turn.
template <class Pick>
Status window_extrema(ImageView source, int radius, Image& result, Pick pick) {
  if (source.bits() != 8 || source.channels() != 1) return return_error(Status::kImageParam);
  const int width = source.width();
  const int height = source.height();
  // A negative radius acts as 0, which yields a plain copy.
  radius = std::max(radius, 0);
  Image across = make_image(source.format());
  for (int y = 0; y < height; ++y) {
    const uint8_t* in = source.row(y);
    uint8_t* out = across.row(y);
    for (int x = 0; x < width; ++x) {
      const int last = std::min(width - 1, x + radius);
      uint8_t value = in[x];
      for (int k = std::max(0, x - radius); k <= last; ++k) value = pick(value, in[k]);
      out[x] = value;
    }
  }
  // The source's pixels are not read from here on, so `result` may be the image that `source`
  // views.
  result = make_image(source.format());
  for (int y = 0; y < height; ++y) {
    uint8_t* out = result.row(y);
    std::copy_n(across.row(y), width, out);
    const int last = std::min(height - 1, y + radius);
    for (int k = std::max(0, y - radius); k <= last; ++k) {
      const uint8_t* in = across.row(k);
      for (int x = 0; x < width; ++x) out[x] = pick(out[x], in[x]);
    }
  }
  return Status::kOk;
}

}  // namespace

Status max_in_windows(ImageView source, int radius, Image& result) {
  return window_extrema(source, radius, result,
                        [](uint8_t a, uint8_t b) { return std::max(a, b); });
}

Status min_in_windows(ImageView source, int radius, Image& result) {
  return window_extrema(source, radius, result,
                        [](uint8_t a, uint8_t b) { return std::min(a, b); });
}

}  // namespace eqpx
