// A quick search for text lines in all four directions, which tells text from noise.
#pragma once

#include "engine/core/runs.h"
#include "engine/records/settings/find_text_settings.h"

namespace eqpx {

// A white image like the 1-bit `page`, with those of its `regions` in black that form lines.
// Regions under `min_component_size` in pixel count or in both sides are left out.
Image find_text_lines_for_binarization(ImageView page, const region_list_type& regions,
                                       int min_component_size,
                                       const find_text_settings_type& settings);

}  // namespace eqpx
