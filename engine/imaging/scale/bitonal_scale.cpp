/*
 * Shrinks and enlarges 1-bit images by handling bytes and runs of black rather than single pixels.
 * Halving and subsampling share halve_with, which hands 16 pixels of two rows to a rule and packs
 * the answer with even_bits; larger reductions count the black in each block. A set bit is white
 * and new images start white, so the run-based loops only draw black. Scaled output is built in a
 * separate image and moved into `result` last, which lets the source be a view of `result`.
 */
#include "engine/imaging/scale/bitonal_scale.h"

#include <cstring>

#include "engine/core/bits.h"
#include "engine/imaging/scale/scaled_image.h"

namespace eqpx {
namespace {

// Gathers bits 14, 12, ... 0 into a byte.
constexpr uint8_t even_bits(uint16_t bits) {
  // The steps close gaps between groups of 1, 2 and 4 bits: 0x4001 becomes 0x2001, then 0x0801,
  // then 0x81.
  bits &= 0x5555;
  bits = (bits | bits >> 1) & 0x3333;
  bits = (bits | bits >> 2) & 0x0F0F;
  return static_cast<uint8_t>(bits | bits >> 4);
}

// `rule` gets 16 pixels of two rows, and leaves each block's result in the bit of its right pixel.
template <class Rule>
Status halve_with(ImageView source, Image& result, Rule rule) {
  Image half;
  EQPX_TRY(image_create(half, imaging::format_times(source, 1, 2), kWhite));
  // A result byte takes two source bytes, so the count is also held to what the source's stride
  // can supply.
  const int pairs = std::min(half.row_bytes(), source.stride() / 2);
  const int last = half.row_bytes() - 1;
  // Marks the bits past the width in the last byte, 0x07 for a width of 13. They are set white
  // after the loop, whatever the rule left there.
  const uint8_t padding = ~imaging::bits_within(last, {0, half.width() - 1});
  for (int y = 0; y < half.height(); ++y) {
    const uint8_t* upper = source.row(2 * y);
    const uint8_t* lower = source.row(2 * y + 1);
    uint8_t* __restrict out = half.row(y);
    for (int i = 0; i < pairs; ++i) {
      out[i] = even_bits(
          rule(upper[2 * i] << 8 | upper[2 * i + 1], lower[2 * i] << 8 | lower[2 * i + 1]));
    }
    out[last] |= padding;
  }
  result = std::move(half);
  return Status::kOk;
}

Status reduce_by_majority(ImageView source, int factor, Image& result) {
  Image reduced;
  EQPX_TRY(image_create(reduced, imaging::format_times(source, 1, factor), kWhite));
  // Leaves out source columns that do not fill a last block.
  const int end = reduced.width() * factor;
  Vector<int64_t> black;
  for (int y = 0; y < reduced.height(); ++y) {
    black.assign(reduced.width(), 0);
    for (int k = 0; k < factor; ++k) {
      const uint8_t* row = source.row(y * factor + k);
      // Jumps to the next black pixel, counts the black from there to the end of its block in this
      // row, and goes on at the following block, so white stretches are skipped.
      for (int x = find_pixel(row, 0, end, false); x < end; x = find_pixel(row, x, end, false)) {
        const int block = x / factor;
        const int next = (block + 1) * factor;
        black[block] += count_black(row, x, next - 1);
        x = next;
      }
    }
    for (int x = 0; x < reduced.width(); ++x) {
      // The comparison keeps the majority strict: factor 3 needs 5 black of 9 and factor 4 needs 9
      // of 16, so a tie stays white.
      if (black[x] > square<int64_t>(factor) / 2) set_black(reduced.row(y), x);
    }
  }
  result = std::move(reduced);
  return Status::kOk;
}

}  // namespace

Status subsample_bitonal_by_2(ImageView source, Image& result) {
  if (!imaging::has_bit_pixels(source)) return return_error(Status::kImageParam);
  // The shift moves each block's left pixel into the bit that even_bits keeps; the lower row is
  // ignored.
  const Status status =
      halve_with(source, result, [](uint16_t upper, uint16_t) -> uint16_t { return upper >> 1; });
  return failed(status) ? Status::kMemoryAlloc : status;
}

Status halve_bitonal_image(ImageView source, Image& result) {
  if (!imaging::has_bit_pixels(source)) return return_error(Status::kImageParam);
  // Three of four are white when one column is and the other has a white pixel.
  return halve_with(source, result, [](uint16_t upper, uint16_t lower) -> uint16_t {
    // With 1 as white, rows 10 and 11 give both = 10 and either = 11, so the block turns white;
    // rows 11 and 00 give both = 00, so it turns black. Bits left in the odd places are masked off
    // by even_bits.
    const uint16_t both = upper & lower;
    const uint16_t either = upper | lower;
    return (both >> 1 & either) | (either >> 1 & both);
  });
}

Status reduce_bitonal_image(ImageView source, int factor, Image& result) {
  if (factor < 1 || !imaging::has_bit_pixels(source)) return return_error(Status::kImageParam);
  if (factor == 1) return imaging::copy_into(source, result);
  if (factor == 2) return halve_bitonal_image(source, result);
  // Reducing by 4 here is not the same as halving twice: a line one pixel thick across a 4 x 4
  // block survives two halvings, but is only 4 of 16 in this count.
  return reduce_by_majority(source, factor, result);
}

Status enlarge_bitonal_image(ImageView source, int factor, Image& result, int width, int height) {
  if (factor < 1 || !imaging::has_bit_pixels(source)) return return_error(Status::kImageParam);
  if (factor == 1) return imaging::copy_into(source, result);
  ImageFormat format = imaging::format_times(source, factor, 1);
  // Accepts a width that reduces back to the source's: 10 columns at factor 3 allow 30 to 32,
  // while the default of 0 fails the test.
  if (width / factor == source.width()) format.width = width;
  if (height / factor == source.height()) format.height = height;
  Image enlarged;
  EQPX_TRY(image_create(enlarged, format, kWhite));

  const int end = source.width();
  for (int y = 0; y < format.height; ++y) {
    uint8_t* out = enlarged.row(y);
    // Only the first row of a group is drawn. The others, and surplus rows below the last group,
    // copy the row above, which is already finished.
    if (y % factor != 0 || y / factor == source.height()) {
      std::memcpy(out, enlarged.row(y - 1), enlarged.row_bytes());
      continue;
    }
    const uint8_t* row = source.row(y / factor);
    for (int x = find_pixel(row, 0, end, false); x < end; x = find_pixel(row, x, end, false)) {
      const int first = x * factor;
      x = find_pixel(row, x, end, true);
      // A run that reaches the source's right edge is stretched over the surplus columns: columns
      // 8 and 9 of 10, at factor 3 and width 32, fill 24 to 31.
      bitonal_fill_row_span(out, first, (x == end ? format.width : x * factor) - 1, false);
    }
  }
  result = std::move(enlarged);
  return Status::kOk;
}

}  // namespace eqpx
