/*
 * Converts rows between one bit and one byte for each pixel, and paints spans or whole images in
 * either form. Packing and unpacking take eight pixels to a byte, the first in the top bit, and
 * treat a last partial byte separately. Painting a whole image goes through the span painter for
 * its first row, which then serves as the pattern for the others.
 */
#include "engine/imaging/pixel_rows.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/core/bits.h"

namespace eqpx::imaging {
namespace {

constexpr auto kUnpackedBytes = [] {
  std::array<std::array<uint8_t, 8>, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    for (int x = 0; x < 8; ++x) table[byte][x] = byte & bit_mask(x) ? kWhite : kBlack;
  }
  return table;
}();

#if defined(__SSE2__)
// Each byte with its bits in the opposite order.
constexpr auto kReversedBits = [] {
  std::array<uint8_t, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    for (int k = 0; k < 8; ++k) table[byte] |= (byte >> k & 1) << (7 - k);
  }
  return table;
}();
#endif

// The product moves the top bit of each byte to its place in the highest byte.
uint8_t pack_eight(uint64_t pixels) {
  static_assert(std::endian::native == std::endian::little);
  // The shift leaves one bit in each byte, and the products of these bits with the factor's fall
  // on distinct places, so nothing carries. The first pixel, in the lowest byte, moves from bit 0
  // to bit 63 and becomes the top bit.
  return static_cast<uint8_t>((pixels >> 7 & 0x0101010101010101) * 0x8040201008040201 >> 56);
}

}  // namespace

void paint_span(MutableImageView image, int y, int first, int last, Rgb color) {
  // Callers may pass an empty span, but the columns are not clipped here and must lie within the
  // row.
  if (last < first) return;
  uint8_t* row = image.row(y);
  if (image.is_bitonal()) return bitonal_fill_row_span(row, first, last, color.green != 0);
  const auto bytes = pixel_bytes(color);
  with_channels(image, [=](auto channels) {
    for (int x = first; x <= last; ++x) std::memcpy(row + x * channels, bytes.data(), channels);
  });
}

void paint_image(MutableImageView image, Rgb color) {
  if (image.is_bitonal()) return image_fill_bytes(image, color.green != 0 ? kWhite : kBlack);
  paint_span(image, 0, 0, image.width() - 1, color);
  for (int y = 1; y < image.height(); ++y) {
    std::memcpy(image.row(y), image.row(0), image.row_bytes());
  }
}

void make_opaque(MutableImageView image) {
  if (image.channels() != 4) return;
  const int width = image.width();
  for (int y = 0; y < image.height(); ++y) {
    uint8_t* row = image.row(y);
    for (int x = 0; x < width; ++x) row[4 * x + 3] = kWhite;
  }
}

void pack_bits(std::span<const uint8_t> pixels, uint8_t* row) {
  const size_t whole = pixels.size() / 8;
  size_t byte = 0;
#if defined(__SSE2__)
  // The top bits of sixteen bytes at once, the first pixel's the lowest.
  for (; byte + 2 <= whole; byte += 2) {
    const __m128i sixteen =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels.data() + 8 * byte));
    const int tops = _mm_movemask_epi8(sixteen);
    // The mask has the first pixel lowest, while a packed row wants it highest.
    row[byte] = kReversedBits[tops & 0xFF];
    row[byte + 1] = kReversedBits[tops >> 8];
  }
#endif
  for (; byte < whole; ++byte) {
    uint64_t eight;
    std::memcpy(&eight, pixels.data() + 8 * byte, 8);
    row[byte] = pack_eight(eight);
  }
  if (const size_t rest = pixels.size() % 8; rest > 0) {
    // Starting from ones turns the unused bits white: ten pixels leave the low six bits of the
    // second byte set.
    uint64_t eight = ~uint64_t{0};
    std::memcpy(&eight, pixels.data() + 8 * whole, rest);
    row[whole] = pack_eight(eight);
  }
}

void unpack_bits(const uint8_t* row, std::span<uint8_t> pixels) {
  const size_t whole = pixels.size() / 8;
  for (size_t byte = 0; byte < whole; ++byte) {
    std::memcpy(pixels.data() + 8 * byte, kUnpackedBytes[row[byte]].data(), 8);
  }
  if (const size_t rest = pixels.size() % 8; rest > 0) {
    // Copies just the pixels asked for, as the span ends inside this byte.
    std::memcpy(pixels.data() + 8 * whole, kUnpackedBytes[row[whole]].data(), rest);
  }
}

}  // namespace eqpx::imaging
