/*
 * Filters byte pixels with 3 x 3 windows, one row at a time. For a whole image, each inner row
 * goes to a filter object as three source pointers, a byte count and an output pointer, while the
 * border is copied. Smoothing of screens skips that path and blurs just the pixel runs found on a
 * block mask. Windows must read unfiltered bytes, so source and output may not share pixels while
 * a filter runs.
 */
#include "engine/imaging/filter/smooth.h"

#include <cstring>

#include "engine/core/runs.h"
#include "engine/imaging/filter/halftone_mask.h"
#include "engine/imaging/pixel_rows.h"

namespace eqpx {
namespace {

constexpr int kCopiedBorder = 2;

// Three rows from the first byte that is to be filtered. A pixel's neighbours are `step` away.
struct Rows {
  const uint8_t* above;
  const uint8_t* own;
  const uint8_t* below;
  int step;

  Rows(ImageView image, int x, int y)
      : above(image.pixel(x, y - 1)),
        own(image.pixel(x, y)),
        below(image.pixel(x, y + 1)),
        step(image.channels()) {}
};

class BinomialBlur {
 public:
  // One sum for each byte of a row. A call uses count + 2 * step entries, which just fits when a
  // row is filtered from its second pixel to its last but one.
  explicit BinomialBlur(ImageView source) : column_sums_(source.row_bytes()) {}

  void operator()(const Rows rows, int count, uint8_t* __restrict out) {
    const int step = rows.step;
    uint16_t* __restrict sums = column_sums_.data() + step;
    for (int i = -step; i < count + step; ++i) {
      sums[i] = rows.above[i] + 2 * rows.own[i] + rows.below[i];
    }
    for (int i = 0; i < count; ++i) {
      // The weights add up to 16, so the total is at most 16 * 255 = 4080 and fits 16 bits. A lone
      // 255 among zeros has the column sum 510 and gives 1020 >> 4 = 63.
      out[i] = static_cast<uint16_t>(sums[i - step] + 2 * sums[i] + sums[i + step]) >> 4;
    }
  }

 private:
  Vector<uint16_t> column_sums_;
};

template <int kShift>
void sharpen_bytes(const Rows rows, int count, uint8_t* __restrict out) {
  for (int i = 0; i < count; ++i) {
    const int16_t cross =
        rows.own[i - rows.step] + rows.own[i + rows.step] + rows.above[i] + rows.below[i];
    // Equals own + (4 * own - cross) / 2^kShift, rounded down. With own 100, cross 360 and kShift
    // 1 it is (600 - 360) >> 1 = 120. The extremes, -1020 and 2040, fit 16 bits.
    const int16_t value = static_cast<int16_t>((4 + (1 << kShift)) * rows.own[i] - cross) >> kShift;
    out[i] = static_cast<uint8_t>(std::min<int16_t>(std::max<int16_t>(value, 0), 255));
  }
}

bool can_filter(ImageView source, ImageView destination) {
  return imaging::has_byte_pixels(source) && imaging::has_byte_pixels(destination) &&
         imaging::same_size(source, destination) && source.channels() == destination.channels();
}

template <class Filter>
void filter_inside_border(ImageView source, MutableImageView destination, Filter filter) {
  // Filtering in place would read a row above that is already changed, so the call starts again
  // with a copy as its source.
  if (source.row(0) == destination.row(0)) {
    return filter_inside_border(image_create_copy(source), destination, filter);
  }
  const Rect inner = source.bounds().widened(-kCopiedBorder, -kCopiedBorder);
  const int border_bytes = kCopiedBorder * source.channels();
  for (int y = 0; y < source.height(); ++y) {
    if (!inner.contains(inner.left, y)) {
      std::memcpy(destination.row(y), source.row(y), source.row_bytes());
      continue;
    }
    for (const int x : {0, inner.right + 1}) {
      std::memcpy(destination.pixel(x, y), source.pixel(x, y), border_bytes);
    }
    filter(Rows(source, inner.left, y), inner.width() * source.channels(),
           destination.pixel(inner.left, y));
  }
  // The filters treat a fourth byte like a colour, so it has to be set after them.
  imaging::make_opaque(destination);
}

}  // namespace

Status blur_3x3_binomial(ImageView source, MutableImageView destination) {
  if (!can_filter(source, destination)) return return_error(Status::kImageParam);
  filter_inside_border(source, destination, BinomialBlur(source));
  return Status::kOk;
}

Status sharpen_image(MutableImageView image, int strength) {
  return sharpen_image_core(image, strength, image);
}

Status sharpen_image_core(ImageView source, int strength, MutableImageView destination) {
  if (!can_filter(source, destination)) return return_error(Status::kImageParam);
  switch (strength) {
    case 1:
      filter_inside_border(source, destination, sharpen_bytes<0>);
      break;
    case 2:
      filter_inside_border(source, destination, sharpen_bytes<1>);
      break;
    case 4:
      filter_inside_border(source, destination, sharpen_bytes<2>);
      break;
    default:
      return return_error(Status::kImageParam);
  }
  return Status::kOk;
}

Status smooth_with_component_mask(ImageView source, MutableImageView destination) {
  using imaging::kHalftoneBlock;
  if (source.is_bitonal()) return Status::kOk;
  if (!can_filter(source, destination)) return return_error(Status::kImageParam);
  Image mask;
  EQPX_TRY(imaging::find_halftone_blocks(source, mask));
  run_list_type screens;
  EQPX_TRY(bitonal_find_regions(mask, screens));
  BinomialBlur blur(source);
  for (int y = 1; y < source.height() - 1; ++y) {
    for (const run_type run : screens.row(y / kHalftoneBlock)) {
      // Runs count blocks and include their last one: blocks 2 to 3 are pixels 16 to 31. The
      // limits leave the window a neighbour on each side. At width 9, a run of block 1 gives 8 and
      // 8, hence no pixels.
      const int left = std::max(run.first * kHalftoneBlock, 1);
      const int end = std::min((run.last + 1) * kHalftoneBlock, source.width() - 1);
      if (left >= end) continue;
      blur(Rows(source, left, y), (end - left) * source.channels(), destination.pixel(left, y));
    }
  }
  return Status::kOk;
}

}  // namespace eqpx
