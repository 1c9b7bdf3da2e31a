/*
 * Finds text lines by gathering single characters first. A gray copy is cut at a series of fixed
 * thresholds, and a connected region must pass tests of size, shape and stroke width before the
 * networks judge it. What passes is painted into one white mask shared by all thresholds, and the
 * line finder sees only that mask. The gray copy is then inverted and the same steps look for
 * light text.
 */
#include "engine/api/services/field_detection.h"

#include <algorithm>

#include "engine/core/text.h"
#include "engine/imaging/bitonal/regions.h"
#include "engine/imaging/bitonal/specks.h"
#include "engine/imaging/tone/convert.h"
#include "engine/text/lines/find_text_lines.h"
#include "engine/text/lines/stroke_width.h"
#include "engine/text/network/char_classifier.h"
#include "engine/text/network/char_region.h"

namespace eqpx {
namespace {

// The levels run from 1 to 8 * 29 + 1 = 233.
constexpr int kThresholdCount = 30;
constexpr int kThresholdStep = 8;
constexpr double kMinMargin = 0.2;

constexpr std::string_view kAcceptedCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789|/";

// From 0.075 to 0.5 inch high, and not much wider than that.
bool has_character_size(const Rect& box, int64_t dpi) {
  // At 300 dpi this accepts heights from 22 pixels, sides up to 150 and widths up to one and a
  // half times the height.
  return box.height() >= dpi * 15 / 200 && std::max(box.width(), box.height()) - 1 < dpi / 2 &&
         3 * box.height() >= 2 * box.width();
}

bool has_solid_strokes(const region_type& region) {
  return estimate_stroke_width(region) >= std::max(region.width(), region.height()) / 7 * 3 / 4;
}

// The reader must be sure which character it is, and the detector that it is one.
bool reads_as_character(const CharGrid& grid) {
  const NetworkQuery query{
      .slot_mask = slot_bit(char_slot::kGeneric) | slot_bit(char_slot::kLatinDetector),
      .averaging = kTextSearchSampling.averaging};
  SlotScores scores;
  run_char_network(grid, char_networks(), query, scores);

  Scores& readings = scores[char_slot::kGeneric];
  for (int i = 0; i < readings.size(); ++i) {
    // Zeroing the unwanted characters, rather than removing them, keeps each index in step with
    // the alphabet.
    if (!is_one_of(kCharAlphabets[char_slot::kGeneric][i], kAcceptedCharacters)) readings[i] = 0;
  }
  const Ranking reading = argmax_scores(readings);
  const Ranking latin = argmax_scores(scores[char_slot::kLatinDetector]);
  // Two middling margins fail together: 0.4 and 0.4 each exceed 0.2, but their product is 0.16.
  return latin.best == 0 && reading.margin > kMinMargin && latin.margin > kMinMargin &&
         reading.margin * latin.margin > kMinMargin;
}

// Paints the dark characters of `gray` into `mask`. Small ones are cut from `source`.
Status collect_characters(ImageView source, ImageView gray, MutableImageView mask) {
  Image bitonal;
  for (int k = 0; k < kThresholdCount; ++k) {
    const int threshold = kThresholdStep * k + 1;
    region_list_type regions;
    EQPX_TRY(threshold_image_fixed(gray, threshold, bitonal));
    EQPX_TRY(find_connected_regions(bitonal, regions));
    for (const region_type& region : regions) {
      // The networks come last, so they run only for regions that the other tests let through. A
      // character found at several thresholds is merely painted again.
      if (has_character_size(region, gray.x_dpi()) && is_char_like_region({}, bitonal, region) &&
          has_solid_strokes(region) &&
          reads_as_character(sample_char_candidate(source, bitonal, region, threshold))) {
        bitonal_clear_runs(mask, region.runs);
      }
    }
  }
  return Status::kOk;
}

Status find_dark_lines(ImageView source, ImageView gray, text_line_list_type& lines) {
  Image mask;
  EQPX_TRY(image_create(mask, gray.format().as_bitonal(), kWhite));
  EQPX_TRY(collect_characters(source, gray, mask));
  EQPX_TRY(despeckle_bitonal(mask, gray.x_dpi() / 400 + 1));

  find_text_settings_type settings{};
  EQPX_TRY(CFindText_LoadSettings(nullptr, Bag::kDefaults, settings));
  settings.find_mp_lines = settings.find_dark_text = true;
  settings.find_inverted_text = false;
  return find_text_lines(mask, settings, lines);
}

}  // namespace

Status detect_fields(ImageView image, DetectedFields& fields) {
  Image gray = make_gray(image);
  EQPX_TRY(find_dark_lines(image, gray, fields.dark));
  // The inversion overwrites the gray copy, so the search for dark text has to come first.
  invert_image(gray, gray);
  return find_dark_lines(image.is_bitonal() ? image : ImageView(gray), gray, fields.light);
}

}  // namespace eqpx
