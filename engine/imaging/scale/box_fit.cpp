/*
 * Scales an image and, given a box, places it there on a filled background. The work is done on
 * whole bytes: a 1-bit source is made gray, scaled, padded and thresholded back at the end. The
 * scaled image is checked against the box and trimmed before surround gets it, because surround
 * relies on it fitting. The fill is the caller's colour, adapted by given_fill, or a median taken
 * from the image before scaling.
 */
#include "engine/imaging/scale/box_fit.h"

#include <cstring>

#include "engine/imaging/measure/histograms.h"
#include "engine/imaging/scale/scale.h"
#include "engine/imaging/scale/scaled_image.h"
#include "engine/imaging/tone/convert.h"

namespace eqpx {
namespace {

// Four bands a little inside the border; where they cross, pixels count twice.
std::array<Rect, 4> border_ring(ImageView image) {
  // A width of 800 gives bands 24 pixels deep starting 8 in; a width of 40 gives 5 deep starting 5
  // in. Both distances follow the width alone, so on a low image the bands can reach past the
  // border, and median_border_color clips them.
  const int inner = std::min(8, image.width() / 8);
  int outer = std::min(32, image.width() / 4);
  // A very narrow image would get bands without depth, as a width of 3 gives 0 and 0; this makes
  // them one pixel deep where the image has room.
  if (outer <= inner) outer = std::min(inner + 1, std::min(image.width(), image.height()) - 1);
  const Rect ring = image.bounds().widened(-inner, -inner);
  const int depth = outer - inner - 1;
  return {{{ring.left, ring.top, ring.right, ring.top + depth},
           {ring.left, ring.bottom - depth, ring.right, ring.bottom},
           {ring.left, ring.top, ring.left + depth, ring.bottom},
           {ring.right - depth, ring.top, ring.right, ring.bottom}}};
}

Rgb median_border_color(ImageView image) {
  // Each channel is counted on its own, so the resulting colour need not occur in the image.
  const auto median = [&](int channel) {
    Histogram counts{};
    for (const Rect& whole_band : border_ring(image)) {
      const Rect band = whole_band.clipped_to(image.bounds());
      for (int y = band.top; y <= band.bottom; ++y) {
        for (int x = band.left; x <= band.right; ++x) ++counts[image.pixel(x, y)[channel]];
      }
    }
    return histogram_median(counts);
  };
  return image.channels() == 1 ? Rgb::gray(median(0)) : Rgb{median(2), median(1), median(0)};
}

Rgb given_fill(ImageView source, Rgb color) {
  if (source.is_bitonal()) return Rgb::gray(color.red > imaging::kMidGray ? kWhite : kBlack);
  return source.is_gray() ? Rgb::gray(color.red) : color;
}

int offset_in(int free_space, Alignment alignment) {
  // An odd remainder leaves the extra pixel after the image: 5 gives 2 before and 3 after.
  if (alignment == Alignment::kCentre) return free_space / 2;
  return alignment == Alignment::kEnd ? free_space : 0;
}

// Needs an image no larger than the box and with whole bytes per pixel, or the row copies would
// run outside `boxed`.
Status surround(Image& image, const BoxFit& box, Rgb fill) {
  Image boxed;
  EQPX_TRY(image_create(boxed, image.format().sized(box.width, box.height)));
  imaging::paint_image(boxed, fill);
  const int left = offset_in(box.width - image.width(), box.horizontal);
  const int top = offset_in(box.height - image.height(), box.vertical);
  for (int y = 0; y < image.height(); ++y) {
    std::memcpy(boxed.pixel(left, top + y), image.row(y), image.row_bytes());
  }
  image = std::move(boxed);
  return Status::kOk;
}

}  // namespace

Status scale_image_into_box(ImageView source, const BoxFit& box, Image& result) {
  EQPX_TRY(imaging::check_layout(source));
  const bool whole_box = box.width > 0 && box.height > 0;
  // Written as a negation so that a NaN factor also counts as not given.
  if (!(box.factor > 0) && !whole_box) {
    result = Image();
    return Status::kOk;
  }
  const Image gray = source.is_bitonal() ? make_gray(source) : Image();
  // This may be a view of `gray`, which therefore has to outlive the scaling and the choice of
  // fill.
  const ImageView work = gray.empty() ? source : gray;
  if (!imaging::has_byte_pixels(work)) return return_error(Status::kImageParam);

  // The smaller ratio makes both sides fit: 800 x 400 into 400 x 300 gives min(0.5, 0.75) = 0.5,
  // so 400 x 200.
  const double factor = box.factor > 0 ? box.factor
                                       : std::min(1.0 * box.width / source.width(),
                                                  1.0 * box.height / source.height());
  Image scaled;
  EQPX_TRY(scale_image(work, factor, factor, scaled));
  if (source.x_dpi() == source.y_dpi()) {
    // The two axes are scaled separately and may round differently, so equal resolutions are kept
    // equal by taking the lower.
    const int dpi = std::min(scaled.x_dpi(), scaled.y_dpi());
    scaled.set_dpi(dpi, dpi);
  }
  if (box.width > 0 || box.height > 0) {
    // A box with only one positive side is refused here. One pixel of excess is tolerated: 401
    // columns for a box of 400 are trimmed, 402 fail.
    if (!whole_box || box.width < scaled.width() - 1 || box.height < scaled.height() - 1) {
      return return_error(Status::kBadWidthHeight);
    }
    imaging::trim_image(scaled, box.width, box.height);
    if (scaled.width() < box.width || scaled.height() < box.height) {
      // given_fill is passed `source`, because `work` no longer shows that the image was 1-bit.
      const Rgb fill = box.fill ? given_fill(source, *box.fill) : median_border_color(work);
      EQPX_TRY(surround(scaled, box, fill));
    }
  }
  if (source.is_bitonal()) return threshold_image_fixed(scaled, imaging::kMidGray, result);
  result = std::move(scaled);
  return Status::kOk;
}

}  // namespace eqpx
