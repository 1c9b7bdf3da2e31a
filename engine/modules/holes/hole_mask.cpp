// The entry of punch-hole detection: the hole mask of a side, its working resolution between 160
// and 449 dpi, and the holes brought back to the side's own pixels.

#include "engine/core/bits.h"
#include "engine/imaging/bitonal/edge_smoothing.h"
#include "engine/imaging/bitonal/morphology.h"
#include "engine/imaging/geometry/inset.h"
#include "engine/imaging/measure/histograms.h"
#include "engine/imaging/scale/bitonal_scale.h"
#include "engine/modules/holes/hole_search.h"

namespace eqpx {
namespace {

// Turns a side's image into a mask of the dark spots along the page's sides and hands it to the
// hole search. detect_holes_on_image drives the work: it settles the corners and the threshold's
// upper limit, builds the mask unless the image is already bitonal, scales mask and corners
// together, and divides the found holes by the same factor. A MaskThreshold carries state between
// the mask steps, entering with a fallback background and filled in before pixels are compared.
// make_hole_outlines serves find_holes, which calls it with the scaled corners and the working
// dpi.
constexpr uint8_t kBrightScannerBackground = 129;
constexpr uint8_t kAssumedBackground = 64;
constexpr int kBackgroundRowStep = 16;
constexpr int kStripFrom = 16;  // Pixels beyond the page's edge where its background is sampled.
constexpr int kStripTo = 32;

// Per channel in memory order: blue, green, red.
using Bytes = std::array<int, 3>;

Bytes bytes_of(Rgb color) { return {color.blue, color.green, color.red}; }

// Converts a length given in pixels at 300 dpi. The division drops the fraction, so 50 at 200 dpi
// becomes 33.
int px(int value, int dpi) { return value * dpi / 300; }

// The background colour measured in strips just outside the page, or `fallback`.
Bytes measure_background(ImageView image, const tetragon_type& corners, int channels,
                         Bytes fallback) {
  Bytes sums{};
  int pixels = 0;
  int rows = 0;
  const int width = image.width();
  for (int y = 0; y < image.height(); y += kBackgroundRowStep) {
    const Interval span = tetragon_span_at_row(y, corners);
    if (span.first == kNoFirst) continue;
    ++rows;
    const uint8_t* row = image.row(y);
    const auto add = [&](int from, int to) {
      for (int x = from; x < to; ++x) {
        for (int c = 0; c < channels; ++c) sums[c] += row[x * image.channels() + c];
        ++pixels;
      }
    };
    // Each strip is at most 16 pixels wide, half open and clipped to the image. A page starting at
    // x = 20 leaves only 0 to 3 on its left, and one starting at 16 or less leaves nothing.
    add(std::max(0, span.first - kStripTo), std::max(0, span.first - kStripFrom));
    add(std::min(width, span.last + kStripFrom), std::min(width, span.last + kStripTo));
  }
  // With no more than one pixel per sampled row the fallback is kept. The test also catches zero
  // pixels, which would otherwise divide by zero below.
  if (pixels <= rows) return fallback;
  for (int c = 0; c < channels; ++c) fallback[c] = sums[c] / pixels;
  return fallback;
}

// The threshold is a distance above the background, not a grey level: with a background of 30 and
// a threshold of 80, a channel value counts as dark up to 109.
struct MaskThreshold {
  Bytes background;
  int threshold = 0;
};

// The background measured beside the page and the threshold above it, half the page's lead over
// the background in its brightest channel, kept between the settings' limits.
void choose_mask_threshold(ImageView image, const tetragon_type& corners,
                           const punch_hole_settings_type& settings, int upper_limit,
                           MaskThreshold& found) {
  const int channels = image.is_gray() ? 1 : 3;
  const int least_step =
      std::min({settings.step_in_round, settings.step_in_rect, settings.step_in_column});
  const Bytes page = bytes_of(build_quantized_color_histogram(
      image, corners, {.margin = least_step, .step = 8, .bins = 32}));
  found.background = measure_background(image, corners, channels, found.background);
  int difference = 0;
  for (int c = 0; c < channels; ++c)
    difference = std::max(difference, page[c] - found.background[c]);
  difference /= 2;
  const int lower = settings.scanner_bkg_thr1;
  // A page at 230 over a background of 30 gives 100 after halving, cut to 80 if that is the upper
  // limit. A page no brighter than its background leaves 0 and so gets the lower limit.
  found.threshold = difference < lower ? lower : std::min(difference, upper_limit);
}

// Black where a pixel of the bands along the page's sides is darker than the threshold in every
// channel; the bands reach from the smallest step-in outside the page to the farthest reach of a
// hole inside it.
Image mark_dark_band_pixels(ImageView image, const tetragon_type& corners,
                            const punch_hole_settings_type& settings, const MaskThreshold& found) {
  const int channels = image.is_gray() ? 1 : 3;
  const int least_step =
      std::min({settings.step_in_round, settings.step_in_rect, settings.step_in_column});
  const int most_step =
      std::max({settings.step_in_round, settings.step_in_rect, settings.step_in_column});
  const int widest =
      std::max({settings.mask_width_round, settings.mask_width_rect, settings.mask_width_column});
  // A set bit is white, so the mask starts out empty and pixels outside the bands stay white.
  Image mask = make_image(image.format().as_bitonal(), 0xFF);
  const int dpi = image.x_dpi();
  const double slant = left_side_slant(corners);
  tetragon_type outer = corners;
  static_cast<void>(inset_tetragon(outer, -static_cast<int>(dpi * slant * least_step / 300)));
  tetragon_type inner = corners;
  // The margin is added as it stands, while the other lengths are converted from 300 dpi.
  static_cast<void>(inset_tetragon(
      inner, static_cast<int>(slant * (px(most_step, dpi) + settings.margin + px(widest, dpi) +
                                       px(settings.max_hole_diameter, dpi)))));
  const int width = image.width();
  for (int y = 0; y < image.height(); ++y) {
    const Interval out = tetragon_span_at_row(y, outer);
    if (out.first == kNoFirst) continue;
    const Interval in = tetragon_span_at_row(y, inner);
    const uint8_t* row = image.row(y);
    uint8_t* marks = mask.row(y);
    const auto examine = [&](int from, int to) {
      for (int x = std::max(0, from); x < std::min(to, width); ++x) {
        const uint8_t* pixel = row + x * image.channels();
        bool dark = true;
        for (int c = 0; c < channels; ++c)
          dark = dark && pixel[c] < found.background[c] + found.threshold;
        if (dark) set_black(marks, x);
      }
    };
    // Rows that miss the inner outline lie in the top or bottom band, so the whole outer span is
    // examined. Other rows have only their two ends examined.
    if (in.first == kNoFirst) {
      examine(out.first, out.last);
    } else {
      examine(out.first, in.first);
      examine(in.last, out.last);
    }
  }
  return mask;
}

// The threshold has to be chosen first because marking reads it from `found`, whose background on
// entry is the fallback for a page with nothing measurable beside it. `found` also carries the
// threshold back to the caller.
Image build_hole_mask(ImageView image, const tetragon_type& corners,
                      const punch_hole_settings_type& settings, int upper_limit,
                      MaskThreshold& found) {
  choose_mask_threshold(image, corners, settings, upper_limit, found);
  Image mask = mark_dark_band_pixels(image, corners, settings, found);
  fill_hole_mask(mask);
  dilate_black_3x3(mask);
  return mask;
}

// Adding 0.5 before the cast rounds to the nearest pixel for values that are not negative: at
// factor 4, 403 becomes 101; at factor 0.5, 50 becomes 100. The column slope is a ratio and needs
// no scaling.
void scale_holes_back(Vector<punch_hole_type>& holes, double factor) {
  const auto back = [&](int& value) { value = static_cast<int>(value / factor + 0.5); };
  for (punch_hole_type& hole : holes) {
    back(hole.box.left), back(hole.box.top), back(hole.box.right), back(hole.box.bottom);
    back(hole.center.x), back(hole.center.y), back(hole.diameter);
    back(hole.half_width), back(hole.half_height);
  }
}

}  // namespace

// Builds the outlines by moving the page's sides: a positive length moves them inward, a negative
// one outward. Page and dpi must belong to the same image, here the scaled mask. A page of zero
// height gets slope 0 instead of a division by zero.
HoleOutlines make_hole_outlines(const tetragon_type& page, int dpi,
                                const punch_hole_settings_type& settings) {
  HoleOutlines outlines;
  const double height = page.bottom_left.y - page.top_left.y;
  outlines.left_slope = height == 0 ? 0 : (page.bottom_left.x - page.top_left.x) / height;
  const auto moved = [&](double length) { return inset_across_left_side(page, length).tetragon; };
  outlines.grown = moved(-settings.margin);
  struct Kind {
    bool enabled;
    int step_in;
    int width;
    tetragon_type* outer;
    tetragon_type* inner;
  };
  const Kind kinds[] = {{settings.find_round, settings.step_in_round, settings.mask_width_round,
                         &outlines.round_outer, &outlines.round_inner},
                        {settings.find_rect, settings.step_in_rect, settings.mask_width_rect,
                         &outlines.rect_outer, &outlines.rect_inner},
                        {settings.find_columns, settings.step_in_column, settings.mask_width_column,
                         &outlines.column_outer, &outlines.column_inner}};
  int least_step = INT_MAX, most_step = 0, most_reach = 0, widest = 0;
  // Each kind gets its own two outlines even when disabled, but only enabled kinds shape the
  // shared limits below.
  for (const Kind& kind : kinds) {
    *kind.outer = moved(dpi * double{1.0 * kind.step_in} / 300);
    *kind.inner = moved(px(kind.step_in, dpi) + px(kind.width, dpi));
    if (!kind.enabled) continue;
    least_step = std::min(least_step, kind.step_in);
    most_step = std::max(most_step, kind.step_in);
    // This is the reach of a single kind, whereas the inner limit adds the largest step and the
    // largest width even if they come from different kinds. Steps and widths of 10 + 60 and 40 +
    // 20 give a reach of 70 here, but 100 there.
    most_reach = std::max(most_reach, kind.step_in + kind.width);
    widest = std::max(widest, px(kind.width, dpi));
  }
  if (least_step == INT_MAX) least_step = 0;
  outlines.search_limit = moved(px(least_step, dpi));
  outlines.band_limit = moved(px(most_reach, dpi));
  // Hole centres are tested against the band limit, but blocks are marked as far as this line,
  // which lies deeper by at least the margin and the largest diameter, so a hole centred near the
  // band limit can still be marked whole.
  outlines.inner_limit =
      moved(widest + settings.margin + px(most_step, dpi) + px(settings.max_hole_diameter, dpi));
  return outlines;
}

Status detect_holes_on_image(ImageView image, const tetragon_type& given_corners,
                             const punch_hole_settings_type& settings,
                             scanner_background_record background, punch_hole_list_type& list) {
  list = {};
  tetragon_type corners = given_corners;
  MaskThreshold found{bytes_of(background.median), 0};
  int upper = settings.scanner_bkg_thr2;
  if (!image.is_bitonal()) {
    const Bytes most = bytes_of(background.max);
    // The upper limit may not exceed the brightest background value in any channel used; a fourth
    // channel is ignored.
    for (int c = 0; c < image.bits() / 8 && c < 3; ++c) upper = std::min(upper, most[c]);
    // Keeps the limits in order: with a lower limit of 70, an upper one reduced to 60 goes back to
    // 70.
    upper = std::max<int>(settings.scanner_bkg_thr1, upper);
  }
  if (background.median.blue >= kBrightScannerBackground) {
    // With the whole image as the page, no strip remains outside it to sample, so the assumed
    // background set below stays in force.
    corners = upright_tetragon(0, 0, image.width(), image.height());
    if (!image.is_bitonal()) found.background.fill(kAssumedBackground);
  }
  // A page without a left side to measure its slope by has no bands to search.
  if (corners.bottom_left.y <= corners.top_left.y || corners.top_right.x <= corners.top_left.x) {
    return Status::kOk;
  }
  Image mask;
  ImageView working_mask = image;
  // A bitonal image serves as its own mask, and no threshold is recorded for it.
  if (!image.is_bitonal()) {
    mask = build_hole_mask(image, corners, settings, upper, found);
    list.scanner_bkg_thr = static_cast<uint8_t>(found.threshold);
    working_mask = mask;
  }
  // The factor is what the mask is multiplied by: 75 dpi times 4, 150 times 2 and 600 times 0.5
  // each give 300. From 160 to 449 the mask is used unscaled.
  double factor = 1;
  Image scaled;
  const int dpi = working_mask.x_dpi();
  if (dpi < 80) {
    factor = 4;
    EQPX_TRY(enlarge_bitonal_image(working_mask, 4, scaled));
  } else if (dpi < 160) {
    factor = 2;
    EQPX_TRY(enlarge_bitonal_image(working_mask, 2, scaled));
  } else if (dpi >= 450) {
    factor = 0.5;
    EQPX_TRY(subsample_bitonal_by_2(working_mask, scaled));
  }
  const ImageView working = scaled.empty() ? working_mask : ImageView(scaled);
  // The mask was built with the unscaled corners, so they may be scaled only now, to match the
  // image being searched.
  scale_tetragon(corners, factor, factor);
  // The search takes a whole enlargement factor; 0.5 would truncate to 0, so a halved mask passes
  // 1.
  EQPX_TRY(
      find_holes(std::max(1, static_cast<int>(factor)), working, corners, settings, list.holes));
  scale_holes_back(list.holes, factor);
  return Status::kOk;
}

}  // namespace eqpx
