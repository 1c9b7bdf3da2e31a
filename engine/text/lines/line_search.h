// Turns the connected regions of a 1-bit page into finished line candidates.
#pragma once

#include "engine/records/settings/find_text_settings.h"
#include "engine/text/lines/line_candidate.h"

namespace eqpx::textlines {

// The lines of the directions that the settings ask for, each list in reading order. They point
// into `regions`.
PageLines find_text_lines_in_components(ImageView page, const region_list_type& regions,
                                        const find_text_settings_type& settings);

// Paints the members of all lines into a 1-bit or 8-bit image.
void paint_members(const PageLines& lines, uint8_t level, MutableImageView image);

}  // namespace eqpx::textlines
