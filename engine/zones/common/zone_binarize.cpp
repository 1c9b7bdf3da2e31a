/*
 * Turns the gray image of one field into a 1-bit image by a route picked from the method number.
 * The slider route overrides some of the loaded settings before running the page binariser, and
 * the column route compares each pixel with its column's threshold. Both leave reading to a second
 * step on the finished image, while the gray recogniser is handed the reading flag directly.
 */
#include "engine/zones/common/zone_binarize.h"

#include <array>

#include "engine/binarize/binarize.h"
#include "engine/core/bits.h"
#include "engine/text/recognition/gray/gray_zone.h"
#include "engine/zones/common/column_thresholds.h"

namespace eqpx {
namespace {

constexpr int kFixedEdgeBase = 10;  // Methods 11 to 15.
constexpr std::array<int, 5> kFixedEdgeThresholds = {175, 150, 100, 50, 25};

bool is_column_method(int method) { return method == 6 || method == 7; }

Status binarize_with_sliders(const ZoneBinarization& how, Image& out, ImageView zone) {
  const bool fixed = how.method > kFixedEdgeBase;
  // The last digit is the slider position in both ranges: 13 gives slider 3 and, being above 10,
  // the fixed edge threshold at index 2, which is 100.
  const int slider = how.method % kFixedEdgeBase;
  BinarizerSettings settings;
  EQPX_TRY(load_binarizer_settings(how.store, how.bag, settings,
                                   {.cleanup_slider = slider, .contrast_slider = slider}));
  binarize_settings_type& binarize = settings.binarize;
  // The overrides have to follow the load, which fills the same settings.
  binarize.step_in = 0;
  binarize.do_adv_clarity = false;
  if (fixed) {
    binarize.intelligent_brightness = false;
    binarize.intelligent_contrast = false;
    binarize.brightness_threshold = 0;
    binarize.smooth_image = false;
    binarize.gray.edge_threshold = kFixedEdgeThresholds[slider - 1];
  }
  return binarize_image(zone, corners_of(zone.bounds()), settings, out);
}

Status binarize_by_columns(int method, Image& out, ImageView zone) {
  Vector<uint8_t> work(zone.width(), 0), thresholds(zone.width(), 0);
  adaptive_column_thresholds(method, work, thresholds, zone);
  EQPX_TRY(image_create(out, zone.format().as_bitonal(), kWhite));
  for (int y = 0; y < zone.height(); ++y) {
    const uint8_t* gray = zone.row(y);
    uint8_t* bits = out.row(y);
    for (int x = 0; x < zone.width(); ++x) {
      // A pixel equal to its threshold stays white, since the image starts out white and only
      // black is written.
      if (gray[x] < thresholds[x]) set_black(bits, x);
    }
  }
  return Status::kOk;
}

}  // namespace

Status binarize_and_recognize_zone(const ZoneBinarization& how, text_line_type& line, Image& out,
                                   ImageView zone) {
  if (!zone.is_gray()) return return_error(Status::kBadChannel);
  const int method = how.method;
  // For methods 6 and 7 a zone 60 rows high needs 120 columns; at 119 it is read in gray.
  if (method == 0 || (is_column_method(method) && zone.width() < 2 * zone.height())) {
    return recognize_gray_text_zone({1, 1, 1}, how.recognise, line, out, zone);
  }
  const bool sliders = (method >= 1 && method <= 5) || (method >= 11 && method <= 15);
  if (sliders) {
    EQPX_TRY(binarize_with_sliders(how, out, zone));
  } else if (is_column_method(method)) {
    EQPX_TRY(binarize_by_columns(method, out, zone));
  } else {
    // Other numbers, such as 8 or 10, succeed with `out` and `line` untouched, even when reading
    // was asked for.
    return Status::kOk;
  }
  return how.recognise ? recognize_bitonal_zone(line, out) : Status::kOk;
}

}  // namespace eqpx
