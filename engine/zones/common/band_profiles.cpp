/*
 * Sums pixels along slanted lines, one set of sums by column and one by band row, and smooths each
 * with smooth_int_profile. Both passes leave out a margin of the image, two columns or rows at the
 * start and three at the end, whose pixels start no sum. The mask decides pixel by pixel what
 * counts, and an empty mask reads as 0, which holds nothing back. Plain use compares the whole
 * mask byte with kLineMask, while flagged use tests its bits.
 */
#include "engine/zones/common/band_profiles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/bits.h"
#include "engine/imaging/measure/profiles.h"

namespace eqpx {
namespace {

// With flagged use 0x03 counts in full, 0x84 counts a quarter because 0x04 is a weak bit, and 0x88
// counts nothing, since neither of its bits is weak.
constexpr uint8_t kSkippedBits = 0xFC;  // Any of these is not full weight,
constexpr uint8_t kWeakBits = 0x74;     // these give a quarter of it.
// Bits 0x80 and 0x40 block both kinds of edge, 0x01 only top edges and 0x02 only bottom ones. The
// gray masks lack 0x80 because that bit is tested before them.
constexpr uint8_t kTopEdgeBlockBitonal = 0xC1;
constexpr uint8_t kBottomEdgeBlockBitonal = 0xC2;
constexpr uint8_t kTopEdgeBlockGray = 0x41;
constexpr uint8_t kBottomEdgeBlockGray = 0x42;

// White gives 0, and black 1, 255 or 2550 by kind of image, since the colour weights 1, 7 and 2
// add up to 10. Sums from different kinds of image are therefore not on one scale.
int darkness(ImageView image, int x, int y) {
  if (image.is_bitonal()) return is_black(image.row(y), x);
  const uint8_t* pixel = image.pixel(x, y);
  if (image.is_gray()) return 255 - pixel[0];
  return 2550 - pixel[0] - 7 * pixel[1] - 2 * pixel[2];
}

uint8_t mask_at(ImageView mask, int x, int y) { return mask.empty() ? 0 : mask.row(y)[x]; }

}  // namespace

ColumnProfile skewed_band_column_profile(int top, int bottom, double angle, ImageView image,
                                         ImageView mask, MaskUse use) {
  const int width = image.width(), height = image.height();
  Vector<int> raw(width, 0);
  // The angle is in radians here. With slope 0.1, top 10 and bottom 30, column 50 sums rows 15 to
  // 35.
  const double slope = std::tan(angle);
  for (int i = 2; i <= width - 4; ++i) {
    const int first = std::max(0, static_cast<int>(slope * i + top));
    const int end = std::min(height, static_cast<int>(slope * i + bottom) + 1);
    int sum = 0;
    for (int y = first; y < end; ++y) {
      const uint8_t flags = mask_at(mask, i, y);
      const int value = darkness(image, i, y);
      if (use == MaskUse::kPlain) {
        if (flags != kLineMask) sum += value;
      } else if ((flags & kSkippedBits) == 0) {
        sum += value;
      } else if (flags & kWeakBits) {
        // On a bitonal image the darkness is at most 1, so this adds 0.
        sum += value >> 2;
      }
    }
    raw[i] = sum;
  }
  Vector<int> smoothed = smooth_int_profile(raw, 1);
  return {std::move(raw), std::move(smoothed)};
}

RowEdgeProfiles skewed_row_edge_profiles(bool use_bitonal, int offset, int column_from,
                                         int column_to, int length, double slope, ImageView gray,
                                         ImageView bitonal, ImageView mask, MaskUse use) {
  Vector<int> top(length, 0), bottom(length, 0), ink(length, 0);
  const ImageView image = use_bitonal ? bitonal : gray;
  const int height = image.height();
  const int from = std::max(column_from, 0), to = std::min(column_to, image.width());
  for (int i = 2; i <= height - 4; ++i) {
    // Row 20 at column 30, with offset 5 and slope 0.1, gives 22.5 and so counts for band row 22.
    for (int j = from; j < to; ++j) {
      // Rows that the slant carries outside the profiles count nowhere.
      const int k = static_cast<int>(i + offset + 0.5 - j * slope);
      if (k < 0 || k >= length) continue;
      const uint8_t above_flags = mask_at(mask, j, i), below_flags = mask_at(mask, j, i + 1);
      if (use_bitonal) {
        const bool above = is_black(image.row(i), j), below = is_black(image.row(i + 1), j);
        const bool plain_skip =
            use == MaskUse::kPlain && (above_flags == kLineMask || below_flags == kLineMask);
        // Bitonal ink is taken from the lower pixel and before the plain skip, so ruled lines
        // still show in it.
        if (below) ++ink[k];
        if (plain_skip) continue;
        const uint8_t flags = above_flags | below_flags;
        const bool flagged = use == MaskUse::kFlagged;
        if (!above && below && !(flagged && (flags & kTopEdgeBlockBitonal))) ++top[k];
        if (above && !below && !(flagged && (flags & kBottomEdgeBlockBitonal))) ++bottom[k];
        continue;
      }
      const int upper = image.row(i)[j], lower = image.row(i + 1)[j];
      if (use == MaskUse::kPlain) {
        if (above_flags == kLineMask || below_flags == kLineMask) continue;
        // The differences are signed: light 200 above dark 50 adds 150 to the top edges and takes
        // 150 from the bottom ones, so opposite steps on one band row cancel out.
        top[k] += upper - lower;
        bottom[k] += lower - upper;
      } else {
        if ((above_flags | below_flags) & kLineMask) continue;
        const uint8_t flags = above_flags | below_flags;
        if (!(flags & kTopEdgeBlockGray)) top[k] += upper - lower;
        if (!(flags & kBottomEdgeBlockGray)) bottom[k] += lower - upper;
      }
      ink[k] += 255 - upper;
    }
  }
  return {smooth_int_profile(top, 1), smooth_int_profile(bottom, 1), smooth_int_profile(ink, 1)};
}

}  // namespace eqpx
