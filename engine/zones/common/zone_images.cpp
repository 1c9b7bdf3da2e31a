/*
 * Turns a rectangle of the page into a gray image and then a 1-bit one, and puts fields found in
 * it back out as records and pixels. binarize_form_zone runs the chain: zone_gray weighs the
 * channels and fills the histogram, binarize_zone_gray reads that histogram to decide on
 * brightening, and colour clearing and inversion then work on the bits. The zone's images count
 * rows and columns from the zone's corner, while page and output keep page coordinates.
 */
#include "engine/zones/common/zone_images.h"

#include <algorithm>
#include <cstring>

#include "engine/core/bits.h"
#include "engine/imaging/tone/convert.h"
#include "engine/imaging/tone/curves.h"

namespace eqpx {
namespace {

// A zone whose brightest twentieth is darker than this is lit up before binarising.
constexpr int kDarkZoneLevel = 127;
constexpr int kBrightPercent = 5;

// Adds up pixels from level 255 down and returns the first level where their share passes
// kBrightPercent. Integer division makes that a full 6 percent: of 1000 pixels, 59 give 5 and the
// walk goes on, 60 give 6 and it stops. An empty zone returns 0.
int bright_level(const ZoneGray& zone) {
  const int64_t pixels = int64_t{zone.gray.width()} * zone.gray.height();
  int64_t at_or_above = 0;
  for (int level = 255; level >= 0; --level) {
    at_or_above += zone.histogram[level];
    if (pixels > 0 && 100 * at_or_above / pixels > kBrightPercent) return level;
  }
  return 0;
}

}  // namespace

ZoneGray zone_gray(ImageView page, const Rect& zone, const zone_gray_weights& weights) {
  ZoneGray result;
  result.gray = make_image(page.format().sized(zone.width(), zone.height()).as_gray());
  // The floor of 1 keeps weights that are all zero from dividing by zero.
  const int sum = std::max(weights.red + weights.green + weights.blue, 1);
  for (int y = 0; y < zone.height(); ++y) {
    const uint8_t* source = page.pixel(zone.left, zone.top + y);
    uint8_t* gray = result.gray.row(y);
    const int step = page.channels();
    for (int x = 0; x < zone.width(); ++x, source += step) {
      // The result indexes 256 counters below, so the weights must not be negative. Blue 40, green
      // 80 and red 120 with weights 1, 2 and 1 give 320 / 4 = 80.
      const int value =
          page.is_color()
              ? (source[0] * weights.blue + source[1] * weights.green + source[2] * weights.red) /
                    sum
              : source[0];
      gray[x] = static_cast<uint8_t>(value);
      ++result.histogram[value];
    }
  }
  return result;
}

Status binarize_zone_gray(ZoneGray& zone, BinarizerSettings settings, Image& bitonal) {
  const int level = bright_level(zone);
  if (level <= kDarkZoneLevel) {
    // The darker the zone, the larger the first number: level 127 gives 36, level 68 gives 56,
    // level 8 gives 76. The gray changes in place, while the histogram keeps the counts from
    // before.
    apply_intensity_curve_to_rect(zone.gray, 36 + (128 - level) / 3, 36);
  }
  settings.binarize.enhancement_level = 0;
  settings.binarize.step_in = 0;
  return binarize_image(zone.gray, corners_of(zone.gray.bounds()), settings, bitonal);
}

void clear_blue_and_green(ImageView page, const Rect& zone, MutableImageView bitonal) {
  for (int y = 0; y < zone.height(); ++y) {
    uint8_t* bits = bitonal.row(y);
    for (int x = 0; x < zone.width(); ++x) {
      const uint8_t* pixel = page.pixel(zone.left + x, zone.top + y);
      const int blue = pixel[0], green = pixel[1], red = pixel[2];
      // Blue may tie with green but must lead red by more than 6; green must lead both others by
      // more than 24.
      const bool bluish = blue >= green && red + 6 < blue;
      const bool greenish = red + 24 < green && blue + 24 < green;
      if (bluish || greenish) set_white(bits, x);
    }
  }
}

Status binarize_form_zone(ImageView page, const zone_settings_type& zone, const Rect& box,
                          const BinarizerSettings& binarizer, Image& bitonal) {
  ZoneGray gray = zone_gray(page, box, zone.weights);
  EQPX_TRY(binarize_zone_gray(gray, binarizer, bitonal));
  // Clearing comes before inversion so that the cleared ink turns over together with the white
  // background.
  if (zone.color == kRedZoneColor) clear_blue_and_green(page, box, bitonal);
  if (zone.invert) invert_image(bitonal, bitonal);
  return Status::kOk;
}

text_line_type make_field_line(const zone_line_settings_type& line, int label_index,
                               const Rect& box) {
  text_line_type record;
  record.label = line.labels[label_index].substr(0, kMaxZoneLabelLength);
  if (label_index == 0) record.field_type = line.field_type;
  record.corners = corners_of(box);
  record.stroke_width = -1;
  record.char_height = -1;
  record.expected_char_height = box.bottom - box.top;
  record.kind = LineKind::kMachinePrint;
  record.direction = LineDirection::kHorizontal;
  if (line.perform_recognition) {
    record.field_template = line.field_template;
    record.net_index = line.net_index;
  }
  return record;
}

void draw_zone_field(MutableImageView output, ImageView page, ImageView zone_bitonal,
                     Point zone_corner, const Rect& area) {
  // Moving the output's bounds by the zone's corner lets both clips work in zone coordinates, so
  // the loops below need no further checks against the zone or the output.
  const Rect inside = area.clipped_to(zone_bitonal.bounds())
                          .clipped_to(output.bounds().moved(-zone_corner.x, -zone_corner.y));
  if (inside.empty()) return;
  if (output.is_bitonal()) {
    for (int y = inside.top; y <= inside.bottom; ++y) {
      const uint8_t* source = zone_bitonal.row(y);
      uint8_t* destination = output.row(zone_corner.y + y);
      for (int x = inside.left; x <= inside.right; ++x) {
        // White pixels are skipped, so ink that an overlapping field has already drawn stays.
        if (is_black(source, x)) set_black(destination, zone_corner.x + x);
      }
    }
  } else if (output.bits() == page.bits() && output.channels() == page.channels()) {
    const int bytes = page.channels();
    for (int y = inside.top; y <= inside.bottom; ++y) {
      std::memcpy(output.pixel(zone_corner.x + inside.left, zone_corner.y + y),
                  page.pixel(zone_corner.x + inside.left, zone_corner.y + y),
                  static_cast<size_t>(inside.width()) * bytes);
    }
  }
}

}  // namespace eqpx
