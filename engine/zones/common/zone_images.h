// Small image chores that the zone processes share: a zone's gray image, its bright level, and the
// text-line record of one field.
#pragma once

#include <array>
#include <span>

#include "engine/binarize/binarize.h"
#include "engine/core/image.h"
#include "engine/records/settings/zone_settings.h"
#include "engine/records/text_line.h"

namespace eqpx {

// The gray of `zone` in `page` by the zone's weights, and the histogram of its levels.
struct ZoneGray {
  Image gray;
  std::array<int, 256> histogram{};
};
ZoneGray zone_gray(ImageView page, const Rect& zone, const zone_gray_weights& weights);

// Brightens a dark zone, and binarises it with enhancement and step-in off. The result has the
// zone's size.
Status binarize_zone_gray(ZoneGray& zone, BinarizerSettings settings, Image& bitonal);

// In a red zone, blue and green ink is no part of the text.
void clear_blue_and_green(ImageView page, const Rect& zone, MutableImageView bitonal);

// The 1-bit image of the form zone at `box` of the page: its gray binarised, less blue and green
// ink in a red zone, inverted when the zone asks for it.
Status binarize_form_zone(ImageView page, const zone_settings_type& zone, const Rect& box,
                          const BinarizerSettings& binarizer, Image& bitonal);

// A field as the recogniser finds it: zero but for its place and what it is.
text_line_type make_field_line(const zone_line_settings_type& line, int label_index,
                               const Rect& box);

// Copies the ink of `columns` x `rows` of the zone into the output: the zone's black pixels into a
// 1-bit output, the page's pixels into one of the page's depth. Rows and columns are the zone's.
void draw_zone_field(MutableImageView output, ImageView page, ImageView zone_bitonal,
                     Point zone_corner, const Rect& area);

}  // namespace eqpx
