// The checks of a zone process's settings against its page that more than one process makes.
#pragma once

#include <cmath>

#include "engine/core/image.h"
#include "engine/records/settings/zone_settings.h"

namespace eqpx {

// The depths a zone process may be asked for: 1, 8 or 24 bits.
inline bool known_zone_bitdepth(const zone_extract_settings_type& settings) {
  return settings.bitdepth == 1 || settings.bitdepth == 8 || settings.bitdepth == 24;
}

// Whether the page's width over height strays from the card's by more than half the card's
// distance from square.
inline bool off_card_aspect(const zone_extract_settings_type& settings, ImageView page) {
  const double ratio = static_cast<double>(page.width()) / page.height();
  const double expected = settings.aspect_ratio;
  return std::abs(ratio - expected) > std::abs(expected - 1) * 0.5;
}

}  // namespace eqpx
