/*
 * Compares each byte of the inner pixels with the same channel of the four neighbours and with
 * per-byte copies of the limits, and writes the larger deviation as darkness, so flat areas within
 * the range come out white. The result is built apart from `edges` and handed over at the end.
 */
#include "engine/imaging/filter/edge_image.h"

#include <utility>

#include "engine/imaging/pixel_rows.h"

namespace eqpx {
namespace {

// One value for each byte of a row, so that all channels share one loop.
Vector<uint8_t> repeated_along_row(ImageView image, Rgb color) {
  const auto bytes = imaging::pixel_bytes(color);
  Vector<uint8_t> row(image.row_bytes());
  for (int i = 0; i < count_of(row); ++i) row[i] = bytes[i % image.channels()];
  return row;
}

constexpr uint8_t smaller(uint8_t a, uint8_t b) { return a < b ? a : b; }
constexpr uint8_t larger(uint8_t a, uint8_t b) { return a > b ? a : b; }

}  // namespace

Status build_luv_edge_image(ImageView source, Rgb lowest, Rgb highest, Image& edges) {
  if (!imaging::has_byte_pixels(source)) return return_error(Status::kBadChannel);
  Image result = make_image(source.format(), kWhite);
  const Vector<uint8_t> low_row = repeated_along_row(source, lowest);
  const Vector<uint8_t> high_row = repeated_along_row(source, highest);
  const uint8_t* low = low_row.data();
  const uint8_t* high = high_row.data();
  const int step = source.channels();
  const int end = source.row_bytes() - step;
  for (int y = 1; y < source.height() - 1; ++y) {
    const uint8_t* above = source.row(y - 1);
    const uint8_t* row = source.row(y);
    const uint8_t* below = source.row(y + 1);
    uint8_t* __restrict out = result.row(y);
    for (int i = step; i < end; ++i) {
      const uint8_t darkest =
          smaller(smaller(row[i - step], row[i + step]), smaller(above[i], below[i]));
      const uint8_t brightest =
          larger(larger(row[i - step], row[i + step]), larger(above[i], below[i]));
      // Taking row[i] into the minimum, and into the maximum below, keeps both differences from
      // going negative. For 200 with neighbours from 180 to 210 and limits 100 and 190, the excess
      // is 20 and the shortfall 10, so 235 is written.
      const uint8_t excess = row[i] - smaller(row[i], smaller(darkest, high[i]));
      const uint8_t shortfall = larger(row[i], larger(brightest, low[i])) - row[i];
      out[i] = kWhite - larger(excess, shortfall);
    }
  }
  // The loop treats a fourth channel like the others, so it has to be reset.
  imaging::make_opaque(result);
  edges = std::move(result);
  return Status::kOk;
}

}  // namespace eqpx
