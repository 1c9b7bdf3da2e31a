// resample_by_area of scale.h. Lengths are counted in units of which an old pixel has as many as
// there are new pixels, and a new pixel as many as there are old ones, so all weights are whole.
#include <bit>

#include "engine/imaging/scale/scale.h"
#include "engine/imaging/scale/scaled_image.h"

namespace eqpx {
namespace {

// At this weight the largest sum, with the rounding half added, is 255 * 2^21 + 2^20, which is
// below 2^30.
constexpr int kMaxLength = 1 << 21;  // Keeps RoundedMean exact.

// The old pixels under one new pixel. Those between the first and the last count in full.
struct Footprint {
  int first;
  int last;
  uint32_t first_weight;
  uint32_t last_weight;
};

// Divides a line of old_length * new_length units both into old pixels and into new ones, and
// records the overlaps. From 5 pixels to 2, new pixel 0 covers units 0 to 4: old pixel 0 with
// weight 2, pixel 1 in full with 2, and pixel 2 with 1. The weights of a footprint add up to
// old_length, the divisor given to RoundedMean.
Vector<Footprint> footprints(int old_length, int new_length) {
  Vector<Footprint> all(new_length);
  for (int i = 0; i < new_length; ++i) {
    const int64_t start = int64_t{i} * old_length;
    const int64_t stop = start + old_length;
    const int first = static_cast<int>(start / new_length);
    // Dividing stop itself would take in the next old pixel when a footprint ends on a pixel
    // boundary, and the final footprint would then index past the end.
    const int last = static_cast<int>((stop - 1) / new_length);
    const int64_t first_stop = std::min(stop, int64_t{first + 1} * new_length);
    // When a single old pixel covers the whole footprint, first_stop equals stop, so last_weight
    // becomes 0 and the pixel is not counted twice.
    const int64_t last_start = std::max(first_stop, int64_t{last} * new_length);
    all[i] = {first, last, static_cast<uint32_t>(first_stop - start),
              static_cast<uint32_t>(stop - last_start)};
  }
  return all;
}

// Divides a weighted sum of bytes by the sum of the weights, with a multiplication.
class RoundedMean {
 public:
  // The shift makes the reciprocal at least 2^30 yet small enough for 32 bits. It is too large by
  // at most 1, which cannot alter the quotient of a sum below 2^30. For weight 5 the shift is 33
  // and the reciprocal 1717986919; a sum of 13 becomes 15 * 1717986919 >> 33 = 3, which is 2.6
  // rounded.
  explicit RoundedMean(uint32_t weight)
      : half_(weight / 2),
        shift_(30 + static_cast<int>(std::bit_width(weight))),
        reciprocal_(static_cast<uint32_t>((uint64_t{1} << shift_) / weight + 1)) {}

  uint8_t operator()(uint32_t sum) const {
    return static_cast<uint8_t>(uint64_t{sum + half_} * reciprocal_ >> shift_);
  }

 private:
  uint32_t half_;
  // Must be declared before reciprocal_, whose initialiser reads it.
  int shift_;
  uint32_t reciprocal_;
};

template <int kChannels>
void resample_columns(ImageView source, MutableImageView scaled) {
  const Vector<Footprint> columns = footprints(source.width(), scaled.width());
  const RoundedMean mean(source.width());
  const uint32_t full_weight = scaled.width();
  for (int y = 0; y < source.height(); ++y) {
    const uint8_t* __restrict in = source.row(y);
    uint8_t* __restrict out = scaled.row(y);
    for (const Footprint column : columns) {
      // The pixels in between share one weight, so they are added unweighted and multiplied once
      // at the end.
      std::array<uint32_t, kChannels> between{};
      for (int x = column.first + 1; x < column.last; ++x) {
        for (int c = 0; c < kChannels; ++c) between[c] += in[x * kChannels + c];
      }
      for (int c = 0; c < kChannels; ++c) {
        *out++ =
            mean(column.first_weight * in[column.first * kChannels + c] + full_weight * between[c] +
                 column.last_weight * in[column.last * kChannels + c]);
      }
    }
  }
}

// Channels need no separate handling, since a byte only meets bytes at the same offset in other
// rows. Sums are built for a whole row at once, so the source is read along its rows.
void resample_rows(ImageView source, MutableImageView scaled) {
  const Vector<Footprint> rows = footprints(source.height(), scaled.height());
  const RoundedMean mean(source.height());
  const uint32_t full_weight = scaled.height();
  const int count = source.row_bytes();
  Vector<uint32_t> row_sums(count);
  uint32_t* __restrict sums = row_sums.data();
  for (int y = 0; y < scaled.height(); ++y) {
    const Footprint footprint = rows[y];
    const uint8_t* first = source.row(footprint.first);
    const uint8_t* last = source.row(footprint.last);
    for (int i = 0; i < count; ++i) {
      // Assigning rather than adding discards the sums of the previous new row.
      sums[i] = footprint.first_weight * first[i] + footprint.last_weight * last[i];
    }
    for (int k = footprint.first + 1; k < footprint.last; ++k) {
      const uint8_t* between = source.row(k);
      for (int i = 0; i < count; ++i) sums[i] += full_weight * between[i];
    }
    uint8_t* __restrict out = scaled.row(y);
    for (int i = 0; i < count; ++i) out[i] = mean(sums[i]);
  }
}

}  // namespace

Status resample_by_area(ImageView source, Axis axis, int length, Image& result) {
  const int old_length = source.extent(axis);
  // An old length of 0 would make RoundedMean divide by zero.
  if (old_length < 1 || std::max(length, old_length) > kMaxLength) {
    return return_error(Status::kImageParam);
  }
  const bool horizontal = axis == Axis::kHorizontal;
  ImageFormat format = source.format();
  (horizontal ? format.width : format.height) = length;
  (horizontal ? format.x_dpi : format.y_dpi) =
      imaging::times_ratio(source.dpi(axis), length, old_length);
  return imaging::build_scaled(source, format, result, [&](MutableImageView image, auto channels) {
    horizontal ? resample_columns<channels>(source, image) : resample_rows(source, image);
  });
}

}  // namespace eqpx
