// Finds the ink of one ID-card field inside its grown box and shrinks the box to it: portraits by
// their frame, signatures not at all, text by its line in a gray image that favours its ink.
#pragma once

#include "engine/core/image.h"
#include "engine/core/settings_store.h"
#include "engine/records/settings/zone_settings.h"
#include "engine/zones/id_card/field_boxes.h"

namespace eqpx {

struct FieldSearch {
  const SettingsStore* store = nullptr;
  Bag bag = Bag::kDefaults;
  ImageView page;  // Colour, its channels normalised.
};

// `reference` is the found or estimated box. With `binarized`, that receives the 1-bit field of
// the grown box's size and the box stays; else the box becomes the text's.
Status locate_card_field(const FieldSearch& search, const Rect& reference, int expected_line_height,
                         Image* binarized, const zone_settings_type& zone, GrownBox& grown);

}  // namespace eqpx
