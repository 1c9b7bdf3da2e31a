// The ID-card process of zone extraction: fits the card's template to the fields that the caller
// found, places and locates every other field from its neighbours, reads them, and makes a text
// line of each. Template geometry is in 1/10000 of the card.
#pragma once

#include "engine/core/image.h"
#include "engine/core/settings_store.h"
#include "engine/records/settings/zone_settings.h"
#include "engine/records/text_line.h"

namespace eqpx {

// `page` is colour; `output`, of its size, receives the binarised fields when it is 1-bit. No
// found field: nothing happens. kBadWidthHeight when the page's shape is not the card's,
// kImageParam for a bad depth or size, or more zones than the process can place.
Status extract_id_card_fields(const SettingsStore& store, zone_extract_settings_type& settings,
                              text_line_list_type& list, MutableImageView output, ImageView page);

}  // namespace eqpx
