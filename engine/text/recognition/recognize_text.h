// Reads the machine print of text lines that have been found, and fills in their text and words.
#pragma once

#include "engine/core/image.h"
#include "engine/records/settings/text_settings.h"
#include "engine/records/text_line.h"

namespace eqpx {

// On a 1-bit page each line is read with its own network and template. On a gray or colour page
// each is read as free text at many thresholds, and dropped from the list if it reads badly.
// kImageProcessing for a line with crossed corners, or a template that admits nothing.
Status recognize_text_lines(text_line_list_type& list, ImageView page,
                            const rec_text_settings_type& settings);

// Reads one line of a 1-bit page, whatever its kind. A line without characters keeps the text that
// it had. Otherwise its `stroke_width` ends up as a percentage of its fitted height.
Status recognize_text_line_bitonal(text_line_type& line, ImageView page);

}  // namespace eqpx
