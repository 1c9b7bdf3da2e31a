// The enlargements of fixed_ratio.h.
#include <cstring>

#include "engine/imaging/scale/fixed_ratio.h"
#include "engine/imaging/scale/scaled_image.h"

namespace eqpx {
namespace {

// Writes each source pixel kFactor times along the first row of its block, then copies that row
// down. The inner loop counts channel bytes, and i % kChannels starts the source pixel again for
// each repeat: at factor 2 with three channels, pixel 1 fills bytes 6 to 11 from bytes 3 to 5,
// twice.
template <int kFactor, int kChannels>
void repeat_pixels(ImageView source, MutableImageView enlarged) {
  const int width = source.width();
  for (int y = 0; y < source.height(); ++y) {
    const uint8_t* __restrict in = source.row(y);
    uint8_t* __restrict out = enlarged.row(y * kFactor);
    for (int x = 0; x < width; ++x) {
      for (int i = 0; i < kFactor * kChannels; ++i) {
        out[x * kFactor * kChannels + i] = in[x * kChannels + i % kChannels];
      }
    }
    for (int k = 1; k < kFactor; ++k) {
      // The copy needs the row at y * kFactor finished, so it follows the pixel loop.
      std::memcpy(enlarged.row(y * kFactor + k), enlarged.row(y * kFactor), enlarged.row_bytes());
    }
  }
}

template <int kFactor>
Status enlarge_by_repeating(ImageView source, Image& result) {
  return imaging::build_scaled(source, imaging::format_times(source, kFactor, 1), result,
                               [&](MutableImageView image, auto channels) {
                                 repeat_pixels<kFactor, channels>(source, image);
                               });
}

// The two source positions whose mean is `position` at three halves: twice the same one, except in
// the middle of a block.
Interval parents_of(int position, int source_length) {
  // Positions 0, 1 and 2 give the pairs (0, 0), (0, 1) and (1, 1), and position 4 gives (2, 3).
  const int block = position / 3 * 2;
  const int phase = position % 3;
  // The limit matters for an odd length. Of 5 source columns, positions 6 and 7 both get (4, 4),
  // where position 7 would otherwise reach for column 5.
  return {std::min(block + (phase == 2), source_length - 1),
          std::min(block + (phase != 0), source_length - 1)};
}

template <int kChannels>
void interpolate_three_halves(ImageView source, MutableImageView enlarged) {
  // The column pairs are the same for each row, so they are worked out once.
  Vector<Interval> columns(enlarged.width());
  for (int x = 0; x < enlarged.width(); ++x) columns[x] = parents_of(x, source.width());
  for (int y = 0; y < enlarged.height(); ++y) {
    const Interval rows = parents_of(y, source.height());
    const uint8_t* upper = source.row(rows.first);
    const uint8_t* lower = source.row(rows.last);
    uint8_t* out = enlarged.row(y);
    for (const Interval pair : columns) {
      for (int c = 0; c < kChannels; ++c) {
        const int left = pair.first * kChannels + c;
        // The four samples coincide where both directions have a single parent, and the pixel
        // passes unchanged. Other means are truncated.
        const int right = pair.last * kChannels + c;
        *out++ =
            static_cast<uint8_t>((upper[left] + upper[right] + lower[left] + lower[right]) / 4);
      }
    }
  }
}

}  // namespace

Status double_image(ImageView source, Image& result) {
  return enlarge_by_repeating<2>(source, result);
}

Status triple_image(ImageView source, Image& result) {
  return enlarge_by_repeating<3>(source, result);
}

Status scale_image_3_2(ImageView source, Image& result) {
  ImageFormat format = imaging::format_times(source, 3, 2);
  // Five columns give 7 after truncation and 8 with this addition: two whole blocks of 3 and two
  // copies of the last column.
  format.width += source.width() % 2;
  format.height += source.height() % 2;
  return imaging::build_scaled(source, format, result, [&](MutableImageView image, auto channels) {
    interpolate_three_halves<channels>(source, image);
  });
}

}  // namespace eqpx
