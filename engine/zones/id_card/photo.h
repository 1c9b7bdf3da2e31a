// Frames the portrait of an ID card: the strongest pair of border rows (and columns) about the
// template's photo size apart, near where the template puts it.
#pragma once

#include "engine/core/image.h"
#include "engine/core/settings_store.h"
#include "engine/records/settings/zone_settings.h"

namespace eqpx {

// `page` is colour; the zone's geometry is scaled with the page's size directly.
Status locate_photo(const SettingsStore* store, Bag bag, ImageView page,
                    const zone_settings_type& zone, Rect& box);

}  // namespace eqpx
