// Whether a pixel has one of a zone's ink colours, and the row profiles of a binarised zone from
// which its text block and lines are found.
#pragma once

#include <array>
#include <span>

#include "engine/core/image.h"
#include "engine/records/settings/zone_settings.h"

namespace eqpx {

// Indexed by colour code; only neutral, blue, green and red are tested.
using ZoneColorFlags = std::array<bool, kZoneColorCount>;

ZoneColorFlags single_color_flag(int color);

// `pixel` holds blue, green and red.
bool match_zone_colour(const uint8_t* pixel, const ZoneColorFlags& flags);

// Per row of the colour image: where ink begins (white above black), where it ends (black above
// white), and how much black has a wanted colour in the 3 x 3 pixels around it.
struct RowProfiles {
  Vector<int> top_edges;
  Vector<int> bottom_edges;
  Vector<int> color_ink;
};

// `zone` is inclusive, in the colour image; `zone_bitonal` has its pixel (0, 0) at the zone's
// corner. Columns run from `column_from` + margin up to min(`column_to`, right limit), relative to
// the zone. kImageParam for a zone as tall as the image.
Status zone_row_transition_profiles(const Rect& zone, const ZoneColorFlags& flags, int column_from,
                                    int column_to, int margin, ImageView zone_bitonal,
                                    ImageView colour_image, RowProfiles& profiles);

}  // namespace eqpx
