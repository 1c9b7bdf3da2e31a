// Three tests of the template process on one zone: where its text block (or one line of it)
// begins and ends, whether a line area holds a character at all, and the box of its coloured ink.
#pragma once

#include <span>

#include "engine/core/image.h"
#include "engine/records/settings/zone_settings.h"

namespace eqpx {

// Written by shrink_zone_to_colour_ink when the zone shows no ink of its colour; no test matches.
inline constexpr int kNoZoneColor = 8;

struct TextBlock {
  int top = 0;  // Rows of the profiles.
  int bottom = 0;
  bool top_found = false;  // Whether an edge was really seen there.
  bool bottom_found = false;
};

// From the row profiles of zone_row_transition_profiles: top edges, bottom edges, coloured ink.
TextBlock find_zone_text_block(std::span<const int> top_edges, std::span<const int> bottom_edges,
                               std::span<const int> color_ink, int expected_height,
                               int tolerance_percent);

// Whether the line area, columns from `offset_x` + 2 to `line_width` - 4 and the `line_height`
// rows below `row`, lacks a region of at least `min_height` rows.
Status zone_line_is_blank(int line_width, int line_height, int offset_x, int row, int min_height,
                          ImageView zone_bitonal, bool& blank);

// Replaces the zone's box by that of the black pixels of its colour within dx, dy around it.
void shrink_zone_to_colour_ink(zone_settings_type& zone, int dx, int dy, ImageView colour_image,
                               ImageView page_bitonal);

}  // namespace eqpx
