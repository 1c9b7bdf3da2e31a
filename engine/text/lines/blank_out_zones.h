// Keeps configured areas of a page out of text finding.
#pragma once

#include <span>

#include "engine/core/image.h"
#include "engine/records/settings/find_text_settings.h"

namespace eqpx {

// Moves each zone's edges into the emptiest corridors nearby, whitens it in the 1-bit `page` and
// leaves a black outline one pixel outside it.
void apply_blank_out_zones(MutableImageView page, std::span<const blank_out_zone_type> zones);

}  // namespace eqpx
