/*
 * Decides by channel differences whether a pixel has a wanted ink colour, and counts per row of a
 * zone where ink begins, where it ends and how much of it is coloured. The bitonal image says
 * which pixels are ink and the colour image says of what colour, so the two are read in step, the
 * first relative to the zone and the second offset by its corner.
 */
#include "engine/zones/common/zone_colour.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/bits.h"
#include "engine/imaging/measure/profiles.h"

namespace eqpx {
namespace {

// Two channels this close count as one shade of gray.
constexpr int kNeutralSpread = 63;

bool in_3x3_has_colour(ImageView image, int x, int y, const ZoneColorFlags& flags) {
  // The block is clipped to the image: a zone may touch the page's border.
  const int x0 = std::max(x - 1, 0), x1 = std::min(x + 1, image.width() - 1);
  const int y0 = std::max(y - 1, 0), y1 = std::min(y + 1, image.height() - 1);
  for (int row = y0; row <= y1; ++row) {
    for (int column = x0; column <= x1; ++column) {
      if (match_zone_colour(image.pixel(column, row), flags)) return true;
    }
  }
  return false;
}

}  // namespace

// A code outside the range leaves every flag false, and such flags match no pixel.
ZoneColorFlags single_color_flag(int color) {
  ZoneColorFlags flags{};
  if (color >= 0 && color < kZoneColorCount) flags[color] = true;
  return flags;
}

bool match_zone_colour(const uint8_t* pixel, const ZoneColorFlags& flags) {
  const int blue = pixel[0], green = pixel[1], red = pixel[2];
  // Red must be at least 7 below blue: with blue 100 and green 99, red 93 passes and 94 does not.
  if (flags[kBlueZoneColor] && blue > green && red + 6 < blue) return true;
  if (flags[kRedZoneColor]) {
    if (blue + 12 < red && green + 24 < red) return true;
    // Purple-red ink.
    if (green + 24 < red && green + 24 < blue && std::abs(red - blue) <= 11) return true;
  }
  if (flags[kGreenZoneColor] && red + 24 < green && blue + 24 < green) return true;
  // Brightness plays no part, so white paper is neutral too; the caller has to establish from the
  // bitonal image that there is ink.
  return flags[kNeutralZoneColor] && std::abs(green - blue) <= kNeutralSpread &&
         std::abs(green - red) <= kNeutralSpread && std::abs(blue - red) <= kNeutralSpread;
}

Status zone_row_transition_profiles(const Rect& zone, const ZoneColorFlags& flags, int column_from,
                                    int column_to, int margin, ImageView zone_bitonal,
                                    ImageView colour_image, RowProfiles& profiles) {
  const int height = colour_image.height();
  Vector<int> top(height, 0), bottom(height, 0), ink(height, 0);
  // Set before the size check, so that a caller who gets the error still holds zeroed profiles of
  // full height.
  profiles = {top, bottom, ink};
  const int rows = zone.bottom - zone.top;
  if (rows >= height) return return_error(Status::kImageParam);

  const int width = zone.width();
  margin = std::min(margin, width / 8);
  // With the margin capped at an eighth of the width, the three-quarter limit is the one that
  // binds: a zone 400 wide has a margin of at most 50 and stops at column 300.
  const int right_limit = std::min(width - margin, width * 3 / 4);
  const int first = std::max(column_from + margin, 0);
  const int end = std::min({column_to, right_limit, zone_bitonal.width()});
  // Each step also reads row i + 1, hence the 2 taken off the bitonal height.
  const int last_row = std::min(rows - 3, zone_bitonal.height() - 2);
  for (int i = 2; rows > 4 && i <= last_row; ++i) {
    const uint8_t* above = zone_bitonal.row(i);
    const uint8_t* below = zone_bitonal.row(i + 1);
    for (int j = first; j < end; ++j) {
      const bool a_black = is_black(above, j);
      const bool b_black = is_black(below, j);
      // Both transitions are booked on the upper row of the pair, counted from the zone's top;
      // entries not visited stay 0 until the smoothing.
      if (!a_black && b_black) ++top[i];
      if (a_black && !b_black) ++bottom[i];
      if (b_black && in_3x3_has_colour(colour_image, zone.left + j, zone.top + i, flags)) ++ink[i];
    }
  }
  profiles = {smooth_int_profile(top, 1), smooth_int_profile(bottom, 1),
              smooth_int_profile(ink, 1)};
  return Status::kOk;
}

}  // namespace eqpx
