// Evens out the background of a gray or colour page: its background clusters are repainted in one
// colour each, and text and pictures keep their pixels.

#pragma once

#include "engine/core/settings_store.h"
#include "engine/records/settings/color_settings.h"

namespace eqpx {

// Off for bitonal output, and where a scanner switches between colour and bitonal itself.
bool CBleach_IsEnabled(const SettingsStore& store, Bag bag);

// Paints `destination` from `source`, which must have its size and channels (kBadChannel), inside
// the page's tetragon. Images of 2 to 7 bits are copied unchanged.
Status bleach_core(MutableImageView destination, ImageView source,
                   const bleach_settings_type& settings, const tetragon_type& page);

}  // namespace eqpx
