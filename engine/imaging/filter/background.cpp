/*
 * Separates background from content in a 1-bit mask, and paints a colour through such a mask. The
 * search marks pixels by colour, widens the white by a pixel, and only then decides by connection:
 * white that reaches the border stays background, enclosed white turns black. The optional picture
 * test reads the mask after the margin has been added, and can declare the whole page content.
 */
#include "engine/imaging/filter/background.h"

#include <cstring>
#include <utility>

#include "engine/core/bits.h"
#include "engine/imaging/bitonal/morphology.h"
#include "engine/imaging/bitonal/regions.h"
#include "engine/imaging/pixel_rows.h"

namespace eqpx {
namespace {

constexpr int kBackgroundBorder = 2;  // Pixels that count as background whatever their colour.

template <int kChannels>
void mark_background_colors(ImageView source, const ContentSearch& search, MutableImageView mask) {
  const auto low = imaging::pixel_bytes(search.low);
  const auto high = imaging::pixel_bytes(search.high);
  const Rect inner = source.bounds().widened(-kBackgroundBorder, -kBackgroundBorder);
  // One buffer serves all rows. Its outer columns are not written and stay white, and the outer
  // rows keep the white that the mask was made with, so the background has a closed ring to
  // connect to.
  Vector<uint8_t> pixels(source.width(), kWhite);
  for (int y = inner.top; y <= inner.bottom; ++y) {
    const uint8_t* row = source.row(y);
    uint8_t* __restrict out = pixels.data();
    for (int x = inner.left; x <= inner.right; ++x) {
      bool in_range = true;
      bool black = true;
      for (int c = 0; c < std::min(kChannels, 3); ++c) {
        const uint8_t value = row[x * kChannels + c];
        in_range &= low[c] <= value;
        in_range &= value <= high[c];
        black &= value == 0;
      }
      out[x] = in_range || black ? kWhite : kBlack;
    }
    imaging::pack_bits(pixels, mask.row(y));
  }
}

// Enclosed background becomes content, and the rest grows by the margin.
Status keep_outer_background(MutableImageView mask, int margin) {
  region_list_type regions;
  EQPX_TRY(find_connected_regions(mask, regions, RunColor::kWhite));
  const Rect inner = mask.bounds().widened(-1, -1);
  for (const region_type& region : regions) {
    if (inner.contains(region)) bitonal_clear_runs(mask, region.runs);
  }
  if (margin <= 0) return Status::kOk;
  margin = std::min(margin, kMaxRunImageSide);
  // The runs were collected before any growth, so each spreads by the margin once and does not
  // feed the next.
  for (const region_type& region : regions) {
    if (inner.contains(region)) continue;
    for (const run_type run : region.runs) {
      const Rect grown = Rect{run.first, run.row, run.last, run.row}.widened(margin, margin);
      bitonal_fill_rect(mask, grown, true);
    }
  }
  return Status::kOk;
}

// Half an inch at the top and bottom is left out. Each row that counts adds two or more wide runs,
// so a `percent` below 200 puts no further demand on them; at 250, 400 rows need more than 1000
// runs.
bool looks_like_picture(ImageView mask, const run_list_type& content, int percent) {
  const int half_inch = std::max(mask.y_dpi() / 2, 0);
  int64_t dense_rows = 0;
  int64_t wide_runs = 0;
  for (int y = half_inch; y < mask.height() - half_inch; ++y) {
    const auto count = std::ranges::count_if(
        content.row(y), [&](run_type run) { return run.last - run.first > mask.x_dpi() / 10; });
    if (count < 2) continue;
    ++dense_rows;
    wide_runs += count;
  }
  return dense_rows > mask.x_dpi() && dense_rows * percent / 100 < wide_runs;
}

}  // namespace

Status find_blank_page_content(ImageView source, const ContentSearch& search, Image& mask) {
  if (!imaging::has_byte_pixels(source)) return return_error(Status::kImageParam);
  Image found = make_image(source.format().as_bitonal(), kWhite);
  imaging::with_channels(
      source, [&](auto channels) { mark_background_colors<channels>(source, search, found); });
  // This has to come before the regions are judged: it wears away thin dark lines that would cut
  // background off from the border.
  dilate_white_3x3(found);
  EQPX_TRY(keep_outer_background(found, search.margin));
  if (search.detect_pictures) {
    run_list_type content;
    EQPX_TRY(bitonal_find_regions(found, content));
    if (looks_like_picture(found, content, search.picture_percent)) image_fill_bytes(found, kBlack);
  }
  // Assigned last, so a failure leaves the caller's mask as it was.
  mask = std::move(found);
  return Status::kOk;
}

void paint_color_through_mask(MutableImageView image, ImageView mask, Rgb color) {
  if (mask.empty() || !(imaging::has_bit_pixels(image) || imaging::has_byte_pixels(image))) return;
  const int64_t percent = std::max<int64_t>(int64_t{image.width()} * 100 / mask.width(), 1);
  const auto in_mask = [percent](int64_t position, int length) {
    // Rounding the ratio down can carry a position past the end, hence the limit: 1999 pixels over
    // a mask of 1000 give 199 percent, and position 1998 maps to 1004, which is held at 999.
    return static_cast<int>(std::min<int64_t>(position * 100 / percent, length - 1));
  };
  // A 1-bit image is painted by whole bytes.
  Vector<int> columns(image.is_bitonal() ? image.row_bytes() : image.width());
  for (int i = 0; i < count_of(columns); ++i) {
    columns[i] = in_mask(i, image.is_bitonal() ? mask.row_bytes() : mask.width());
  }
  const auto bytes = imaging::pixel_bytes(color);
  for (int y = 0; y < image.height(); ++y) {
    const uint8_t* holes = mask.row(in_mask(y, mask.height()));
    uint8_t* out = image.row(y);
    if (image.is_bitonal()) {
      for (const int byte : columns) *out++ |= holes[byte];
      continue;
    }
    imaging::with_channels(image, [&](auto channels) {
      for (const int x : columns) {
        if (is_white(holes, x)) std::memcpy(out, bytes.data(), channels);
        out += channels;
      }
    });
  }
}

}  // namespace eqpx
