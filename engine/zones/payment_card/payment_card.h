// The payment-card process of zone extraction: finds the embossed number of a card without a
// template, reads and repairs it, and reads the expiry date below it.
#pragma once

#include "engine/core/image.h"
#include "engine/core/settings_store.h"
#include "engine/records/settings/zone_settings.h"
#include "engine/records/text_line.h"

namespace eqpx {

// `image` is the colour card in landscape. `result` gets the number's line and, when a date was
// read, the expiry's: no more lines than there are zones. kBadWidthHeight when the shape is not
// the card's, kImageParam for a bad depth.
Status extract_payment_card_fields(const SettingsStore& store,
                                   const zone_extract_settings_type& settings,
                                   text_line_list_type& result, ImageView image);

}  // namespace eqpx
