// What the image operations share among themselves for working on rows of pixels.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <type_traits>

#include "engine/core/image.h"

namespace eqpx::imaging {

template <int kValue>
using Constant = std::integral_constant<int, kValue>;

// The threshold that brings a 1-bit image back from a detour through gray.
inline constexpr int kMidGray = 128;

// Whether the image is gray or colour, with one byte for each channel.
inline bool has_byte_pixels(const ImageBase& image) {
  if (image.empty()) return false;
  const bool several_channels = image.channels() == 3 || image.channels() == 4;
  return several_channels ? !image.is_bitonal() : image.channels() == 1 && image.is_gray();
}

inline bool has_bit_pixels(const ImageBase& image) { return !image.empty() && image.is_bitonal(); }

inline bool same_size(const ImageBase& a, const ImageBase& b) {
  return a.width() == b.width() && a.height() == b.height();
}

// Calls `body` with the pixel size as a Constant, so that its loops unroll and vectorise.
template <class Body>
decltype(auto) with_channels(const ImageBase& image, Body body) {
  if (image.channels() == 3) return body(Constant<3>());
  if (image.channels() == 4) return body(Constant<4>());
  return body(Constant<1>());
}

// A colour as a pixel holds it; a gray pixel is the first byte.
constexpr std::array<uint8_t, 4> pixel_bytes(Rgb color) {
  return {color.blue, color.green, color.red, kWhite};
}

// Paints the columns `first` to `last` with pixel_bytes(color). A 1-bit image turns white unless
// green is 0.
void paint_span(MutableImageView image, int y, int first, int last, Rgb color);
void paint_image(MutableImageView image, Rgb color);

// Hosts read a fourth byte as alpha, so results carry 255 there.
void make_opaque(MutableImageView image);

// Packs one byte for each pixel, white where its top bit is set. The bits beyond them turn white.
void pack_bits(std::span<const uint8_t> pixels, uint8_t* row);

// The reverse, to 0 and 255.
void unpack_bits(const uint8_t* row, std::span<uint8_t> pixels);

// The bits of byte number `byte` of a row that lie in `columns`.
constexpr uint8_t bits_within(int byte, Interval columns) {
  const int skipped_left = std::clamp(columns.first - 8 * byte, 0, 8);
  const int skipped_right = std::clamp(8 * byte + 7 - columns.last, 0, 8);
  return static_cast<uint8_t>((0xFF >> skipped_left) & (0xFF << skipped_right));
}

// The black pixels of a byte as bits 15 to 8, between those of its two neighbours. `outside` stands
// for a neighbour beyond the row.
constexpr uint32_t black_around(const uint8_t* row, int byte, int byte_count, uint8_t outside) {
  const uint32_t before = byte > 0 ? row[byte - 1] : outside;
  const uint32_t after = byte + 1 < byte_count ? row[byte + 1] : outside;
  return (before << 16 | uint32_t{row[byte]} << 8 | after) ^ 0xFFFFFF;
}

}  // namespace eqpx::imaging
