// The second half of the template process: a zone's lines, the fields of each line, their records
// and their ink. Values of the zone and its lines are pixels already.
#pragma once

#include "engine/core/image.h"
#include "engine/records/settings/zone_settings.h"
#include "engine/records/text_line.h"
#include "engine/zones/common/zone_block.h"
#include "engine/zones/common/zone_colour.h"

namespace eqpx {

struct TemplatePage {
  ImageView page;  // Colour.
  MutableImageView output;
  int min_height = 0;  // Of a character, in pixels.
  Vector<text_line_type>* records = nullptr;
  int capacity = 0;  // Records that may still be added.
};

struct ZoneFields {
  bool blank = false;  // A one-line zone without a character: the zone keeps its box.
  int left = 0;        // Zone columns of the fields; left 0 or less means none was found.
  int right = 0;
};

// `zone` is the working copy, its box after shrinking and growing; `block` the text block in zone
// rows; `profiles` are the zone's row profiles, recomputed for lines of another colour.
Status place_zone_fields(TemplatePage& page, zone_settings_type& zone, ImageView zone_bitonal,
                         const TextBlock& block, RowProfiles& profiles, ZoneFields& fields);

// The span of all lines of a zone, as the template gives it.
int template_span(const zone_settings_type& zone);

}  // namespace eqpx
