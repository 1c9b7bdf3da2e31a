/*
 * Counts black pixels, which are 0 bits, in clipped parts of a 1-bit image. Totals and row counts
 * are left to count_black, whereas column counts need the place of each black bit and so take the
 * bytes apart themselves.
 */
#include "engine/imaging/measure/counts.h"

#include <bit>

#include "engine/core/bits.h"
#include "engine/imaging/pixel_rows.h"

namespace eqpx {

int count_black_in_rows(ImageView image, Interval rows, Interval bytes) {
  const Rect area = Rect{bytes.first, rows.first, bytes.last, rows.last}.clipped_to(
      {0, 0, image.stride() - 1, image.height() - 1});
  if (area.empty()) return 0;
  int count = 0;
  for (int y = area.top; y <= area.bottom; ++y) {
    // Bytes 2 to 3 stand for the pixels 16 to 31.
    count += count_black(image.row(y), 8 * area.left, 8 * area.right + 7);
  }
  return count;
}

int count_black_in_area(ImageView image, const Rect& area) {
  const Rect inside = area.clipped_to(image.bounds());
  if (inside.empty()) return 0;
  int count = 0;
  for (int y = inside.top; y <= inside.bottom; ++y) {
    count += count_black(image.row(y), inside.left, inside.right);
  }
  return count;
}

void calc_horz_projection_bw(ImageView image, const Rect& area, std::span<int> counts) {
  const Rect inside = area.clipped_to(image.bounds());
  if (inside.top >= inside.bottom) return;
  for (int y = inside.top; y <= inside.bottom; ++y) {
    // Where clipping leaves rows but no columns, the rows still get their zeros.
    counts[y - inside.top] =
        inside.empty() ? 0 : count_black(image.row(y), inside.left, inside.right);
  }
}

void calc_vert_projection_bw(ImageView image, const Rect& area, std::span<int> counts) {
  const Rect inside = area.clipped_to(image.bounds());
  if (inside.left >= inside.right) return;
  std::ranges::fill(counts.first(inside.width()), 0);
  for (int y = inside.top; y <= inside.bottom; ++y) {
    const uint8_t* row = image.row(y);
    for (int byte = inside.left / 8; byte <= inside.right / 8; ++byte) {
      if (row[byte] == kWhite) continue;
      // Without the mask, bits of the outer bytes would be counted at indices outside the area.
      unsigned black = ~row[byte] & imaging::bits_within(byte, inside.columns());
      for (; black != 0; black &= black - 1) {
        // Bit 0 is the rightmost pixel of a byte: bit 3 of byte 2 is column 16 + 7 - 3 = 20. The
        // loop then clears the lowest set bit.
        ++counts[8 * byte + 7 - std::countr_zero(black) - inside.left];
      }
    }
  }
}

}  // namespace eqpx
