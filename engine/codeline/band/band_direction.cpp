/*
 * Has the network read a band's characters in two positions half a turn apart, and lets the larger
 * sum of best scores decide which way the band stands. A box passes through a gray window, a turn
 * that levels its line, and a mask in which the region at the middle is taken for the character.
 * The scores pile up in a DirectionScores that the caller owns, so ask for the orientation only
 * after the boxes have been read.
 */
#include "engine/codeline/band/band_direction.h"

#include "engine/core/bits.h"
#include "engine/imaging/bitonal/regions.h"
#include "engine/imaging/rotate/quarter_turn.h"
#include "engine/imaging/rotate/resample.h"
#include "engine/imaging/tone/convert.h"
#include "engine/text/network/char_classifier.h"
#include "engine/text/network/char_region.h"

namespace eqpx::codeline {
namespace {

uint8_t gray_at(ImageView image, int x, int y) {
  if (image.is_bitonal()) return is_black(image.row(y), x) ? kBlack : kWhite;
  const uint8_t* pixel = image.pixel(x, y);
  return image.is_gray() ? pixel[0] : (pixel[0] + 4 * pixel[1] + pixel[2]) / 6;
}

// A gray picture of twice the box's size, with the box in its middle.
Image cut_window(ImageView image, const Rect& box) {
  Image window = make_image({.width = 2 * box.width(), .height = 2 * box.height()}, kWhite);
  // A box from 100 to 119 is 20 wide, so its window is 40 wide and begins at 90. What lies outside
  // the image stays white.
  const Point origin{box.left - box.width() / 2, box.top - box.height() / 2};
  const Rect source =
      Rect{origin.x, origin.y, box.right + box.width() / 2 - 1, box.bottom + box.height() / 2 - 1}
          .clipped_to(image.bounds());
  for (int y = source.top; y <= source.bottom; ++y) {
    uint8_t* row = window.row(y - origin.y);
    for (int x = source.left; x <= source.right; ++x) row[x - origin.x] = gray_at(image, x, y);
  }
  return window;
}

Status turn_level(ImageView window, const BandLine& line, Image& level) {
  const double tilt = degrees(std::atan(line.slope));
  const float middle_x = static_cast<float>(window.width() / 2);
  const float middle_y = static_cast<float>(window.height() / 2);
  level = make_image(window.format());
  // A vertical band's frame swaps x and y, and with them the sense of the tilt: a slope of 0.1 is
  // 5.7 degrees, undone by -5.7 or by 95.7.
  return rotate_image_area(
      window,
      {.angle = static_cast<float>(line.axis == Axis::kHorizontal ? -tilt : 90 + tilt),
       .source_x = middle_x,
       .source_y = middle_y,
       .destination_x = middle_x,
       .destination_y = middle_y,
       .fill = kWhite},
      level);
}

double best_score(int slot, ImageView mask, const Rect& box) {
  return argmax_with_value(classify_char_with_net(slot, mask, box, kBandSampling).scores).value;
}

Status read_both_ways(int slot, ImageView image, const band_box_type& box, const BandLine& line,
                      DirectionScores& scores) {
  Image level;
  EQPX_TRY(turn_level(cut_window(image, box), line, level));
  Image mask;
  EQPX_TRY(threshold_image_fixed(level, std::min(box.threshold + 1, int{kWhite}), mask));
  region_list_type regions;
  EQPX_TRY(find_connected_regions(mask, regions));
  const auto region = std::ranges::find_if(
      regions, [&](const Rect& r) { return r.contains(mask.width() / 2, mask.height() / 2); });
  // A box with nothing at its middle adds to neither sum, so it favours no direction.
  if (region == regions.end()) return Status::kOk;

  Rect upright = *region;
  Rect turned{mask.width() - upright.right, mask.height() - upright.bottom, upright.right,
              upright.bottom};
  // A small character is taken afresh from the gray levels. The whole new mask then serves as the
  // box both ways, since a half turn keeps its bounds.
  if (!image.is_bitonal() && size_of(upright) < kMaxSmallBoxSide) {
    EQPX_TRY(extract_text_line_image(level, upright, box.threshold, mask));
    upright = turned = mask.bounds();
  }
  // Must come before the half turn, which overwrites the mask.
  scores.upright += best_score(slot, mask, upright);
  EQPX_TRY(rotate_image_180(mask, mask));
  scores.turned += best_score(slot, mask, turned);
  return Status::kOk;
}

}  // namespace

int DirectionScores::orientation(Axis axis) const {
  if (axis == Axis::kHorizontal)
    return upright > turned ? EQPX_BAND_UPRIGHT : EQPX_BAND_UPSIDE_DOWN;
  return upright > turned ? EQPX_BAND_READS_AFTER_CW_TURN : EQPX_BAND_READS_AFTER_CCW_TURN;
}

// A failure stops the loop, and `scores` keeps what was added until then.
Status read_band_chars(int slot, ImageView image, BandBoxes boxes, const BandLine& line,
                       DirectionScores& scores) {
  for (const band_box_type& box : boxes) EQPX_TRY(read_both_ways(slot, image, box, line, scores));
  return Status::kOk;
}

}  // namespace eqpx::codeline
