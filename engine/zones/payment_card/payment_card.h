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

// The mean confidence of the number's characters, less its blanks, and of all the date's: how well
// the lines of one reading of a card were read.
double card_reading_score(const text_line_list_type& lines);

// Whether a card read another way round reads better than the reading kept so far. On a tie the
// reading kept stays, so that a card that nothing tells apart is taken the way it lies.
bool reads_better(const text_line_list_type& other, const text_line_list_type& kept);

}  // namespace eqpx
