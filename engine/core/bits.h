// Access to packed 1-bit rows: the leftmost pixel is the most significant bit, and set is white.
#pragma once

#include <cstdint>

#include "engine/core/image.h"

namespace eqpx {

constexpr uint8_t bit_mask(int x) { return static_cast<uint8_t>(0x80 >> (x & 7)); }

constexpr bool is_white(const uint8_t* row, int x) { return row[x >> 3] & bit_mask(x); }
constexpr bool is_black(const uint8_t* row, int x) { return !is_white(row, x); }
constexpr void set_white(uint8_t* row, int x) { row[x >> 3] |= bit_mask(x); }
constexpr void set_black(uint8_t* row, int x) { row[x >> 3] &= static_cast<uint8_t>(~bit_mask(x)); }
constexpr void set_pixel(uint8_t* row, int x, bool white) {
  white ? set_white(row, x) : set_black(row, x);
}

// The first column in [from, end) whose pixel is white (or black); `end` if there is none.
int find_pixel(const uint8_t* row, int from, int end, bool white);

// Calls `visit(first, end)` for each stretch of black pixels in the columns [from, end).
template <class Visitor>
void for_each_black_span(const uint8_t* row, int from, int end, Visitor visit) {
  while ((from = find_pixel(row, from, end, false)) < end) {
    const int first = from;
    from = find_pixel(row, first, end, true);
    visit(first, from);
  }
}

// The black pixels in the columns `first` to `last`.
int count_black(const uint8_t* row, int first, int last);

// Paints the columns `first` to `last`, which must lie in the row or be none.
void bitonal_fill_row_span(uint8_t* row, int first, int last, bool white);

// Paints a rectangle, its four edges clamped to the image.
void bitonal_fill_rect(MutableImageView image, Rect rect, bool white);

// Copies `count` bits from bit `from` of one row to bit `to` of another; other bits stay.
void copy_bit_span(const uint8_t* source, int from, uint8_t* destination, int to, int count);

// How many pixels from `column` on equal the one there, up to column `limit` (excluded).
int bitonal_run_length(ImageView image, int row, int column, int limit);

}  // namespace eqpx
