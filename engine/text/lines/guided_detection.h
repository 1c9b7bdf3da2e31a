// Finds the characters of a gray or colour page without binarising it: the page is cut at many
// thresholds, and whatever the networks can read at any of them is text.
#pragma once

#include "engine/core/image.h"
#include "engine/records/settings/find_text_settings.h"

namespace eqpx {

struct zone_extract_settings_type;

// Draws dark text into `dark_out` and light text into `light_out`, in black. Each is a white 1-bit
// image of the page's size, or empty if that polarity is not wanted. With `zones`, only they are
// searched, each for the font and height of its first line.
Status find_text_lines_in_band(const zone_extract_settings_type* zones, MutableImageView dark_out,
                               MutableImageView light_out, bool accept_dashes, ImageView page,
                               const find_text_settings_type& settings);

}  // namespace eqpx
