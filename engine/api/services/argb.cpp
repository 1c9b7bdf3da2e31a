/*
 * Converts between host pixels of four bytes, alpha first, and the engine's images, whose colour
 * bytes run blue, green, red. On the way in, a template instance picked by the factor averages
 * square blocks and drops the alpha. On the way out, colour is reordered byte by byte, while gray
 * and 1-bit sources are expanded first and get their alpha afterwards.
 */
#include "engine/api/services/argb.h"

#include <array>

#include "engine/imaging/tone/convert.h"

namespace eqpx {
namespace {

constexpr int kArgbSize = 4;

template <int kFactor>
void average_blocks(ImageView argb, MutableImageView bgr) {
  constexpr int kArea = kFactor * kFactor;
  const int width = bgr.width();
  for (int y = 0; y < bgr.height(); ++y) {
    std::array<const uint8_t*, kFactor> rows;
    for (int i = 0; i < kFactor; ++i) rows[i] = argb.row(y * kFactor + i);
    uint8_t* pixel = bgr.row(y);
    for (int x = 0; x < width; ++x, pixel += 3) {
      // Starting at half the area rounds to nearest: at a factor of 2, bytes of 10, 11, 11 and 11
      // give (2 + 43) / 4 = 11.
      int red = kArea / 2, green = kArea / 2, blue = kArea / 2;
      // Taken by reference, so each row pointer stops where the next block begins.
      for (const uint8_t*& from : rows) {
        for (int i = 0; i < kFactor; ++i, from += kArgbSize) {
          red += from[1], green += from[2], blue += from[3];
        }
      }
      pixel[0] = blue / kArea, pixel[1] = green / kArea, pixel[2] = red / kArea;
    }
  }
}

void reorder_colors(ImageView bgr, uint8_t alpha, MutableImageView argb) {
  const int width = bgr.width();
  const int channels = bgr.channels();
  for (int y = 0; y < bgr.height(); ++y) {
    const uint8_t* from = bgr.row(y);
    uint8_t* to = argb.row(y);
    for (int x = 0; x < width; ++x, from += channels, to += kArgbSize) {
      to[0] = alpha, to[1] = from[2], to[2] = from[1], to[3] = from[0];
    }
  }
}

}  // namespace

Status argb_to_bgr(ImageView argb, int factor, Image& bgr) {
  constexpr std::array kAveragers = {average_blocks<1>, average_blocks<2>, average_blocks<3>,
                                     average_blocks<4>};
  if (argb.channels() != kArgbSize || factor < 1 || factor > count_of(kAveragers)) {
    return Status::kImageParam;
  }
  // The divisions drop incomplete blocks: a width of 10 at a factor of 4 gives 2 pixels and
  // ignores the last 2 columns.
  EQPX_TRY(image_create(
      bgr, argb.format().sized(argb.width() / factor, argb.height() / factor).as_color()));
  kAveragers[factor - 1](argb, bgr);
  return Status::kOk;
}

Status bgr_to_argb(ImageView source, std::optional<uint8_t> alpha, Image& argb) {
  EQPX_TRY(image_create(argb, source.format().as_color(kArgbSize)));
  if (source.is_color()) {
    reorder_colors(source, alpha.value_or(255), argb);
    return Status::kOk;
  }
  EQPX_TRY(source.is_gray() ? expand_gray_to_color(source, argb)
                            : expand_bitonal_to_gray(source, argb));
  const int row_bytes = argb.row_bytes();
  // Expansion leaves the level in the alpha byte too, so only a given alpha needs this second
  // pass.
  for (int y = 0; alpha && y < argb.height(); ++y) {
    uint8_t* row = argb.row(y);
    for (int i = 0; i < row_bytes; i += kArgbSize) row[i] = *alpha;
  }
  return Status::kOk;
}

}  // namespace eqpx
