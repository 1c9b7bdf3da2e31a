#include "engine/core/bits.h"

#include <bit>
#include <cstring>

namespace eqpx {
namespace {

// The bits of x's byte from x on, and up to x.
constexpr uint8_t mask_from(int x) { return static_cast<uint8_t>(0xFF >> (x & 7)); }
constexpr uint8_t mask_to(int x) { return static_cast<uint8_t>(0xFF00 >> ((x & 7) + 1)); }

// 64 pixels, the leftmost in the most significant bit.
uint64_t load_word(const uint8_t* bytes) {
  uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return std::endian::native == std::endian::little ? __builtin_bswap64(word) : word;
}

void blend(uint8_t& byte, uint8_t mask, uint8_t value) {
  byte = static_cast<uint8_t>((byte & ~mask) | (value & mask));
}

}  // namespace

int find_pixel(const uint8_t* row, int from, int end, bool white) {
  if (from >= end) return end;
  const uint64_t flip = white ? 0 : ~uint64_t{0};
  const int byte_end = (end + 7) >> 3;
  int byte = from >> 3;
  int skipped = from & 7;
  for (; byte + 8 <= byte_end; byte += 8, skipped = 0) {
    const uint64_t wanted = (load_word(row + byte) ^ flip) & (~uint64_t{0} >> skipped);
    if (wanted) return std::min(byte * 8 + std::countl_zero(wanted), end);
  }
  for (; byte < byte_end; ++byte, skipped = 0) {
    const auto wanted = static_cast<uint8_t>((row[byte] ^ flip) & mask_from(skipped));
    if (wanted) return std::min(byte * 8 + std::countl_zero(wanted), end);
  }
  return end;
}

int count_black(const uint8_t* row, int first, int last) {
  if (last < first) return 0;
  const auto black_in = [&](int byte, uint8_t mask) {
    return std::popcount(static_cast<uint8_t>(~row[byte] & mask));
  };
  int byte = first >> 3;
  const int last_byte = last >> 3;
  if (byte == last_byte) return black_in(byte, mask_from(first) & mask_to(last));
  int count = black_in(byte++, mask_from(first)) + black_in(last_byte, mask_to(last));
  for (; byte + 8 <= last_byte; byte += 8) count += std::popcount(~load_word(row + byte));
  for (; byte < last_byte; ++byte) count += black_in(byte, 0xFF);
  return count;
}

void bitonal_fill_row_span(uint8_t* row, int first, int last, bool white) {
  if (last < first) return;
  const uint8_t value = white ? kWhite : kBlack;
  const int first_byte = first >> 3;
  const int last_byte = last >> 3;
  if (first_byte == last_byte) {
    blend(row[first_byte], mask_from(first) & mask_to(last), value);
    return;
  }
  blend(row[first_byte], mask_from(first), value);
  std::memset(row + first_byte + 1, value, last_byte - first_byte - 1);
  blend(row[last_byte], mask_to(last), value);
}

void bitonal_fill_rect(MutableImageView image, Rect rect, bool white) {
  rect = rect.clamped_to(image.bounds());
  for (int y = rect.top; y <= rect.bottom; ++y) {
    bitonal_fill_row_span(image.row(y), rect.left, rect.right, white);
  }
}

void copy_bit_span(const uint8_t* source, int from, uint8_t* destination, int to, int count) {
  while (count > 0) {
    const int bits = std::min(count, 8 - (to & 7));
    const uint8_t* in = source + (from >> 3);
    const unsigned window = in[0] << 8 | ((from & 7) + bits > 8 ? in[1] : 0);
    const auto aligned = static_cast<uint8_t>(window << (from & 7) >> 8);
    blend(destination[to >> 3], mask_from(to) & mask_to(to + bits - 1), aligned >> (to & 7));
    from += bits, to += bits, count -= bits;
  }
}

int bitonal_run_length(ImageView image, int row, int column, int limit) {
  limit = std::min(limit, image.width());
  if (column >= limit) return 0;
  const uint8_t* pixels = image.row(row);
  return find_pixel(pixels, column, limit, is_black(pixels, column)) - column;
}

}  // namespace eqpx
