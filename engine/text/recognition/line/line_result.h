// Writes the characters that were read into their line.
#pragma once

#include "engine/text/recognition/chars/char_candidate.h"

namespace eqpx::textread {

// Sets the text with its arrays unless there are no characters, the words unless there are none,
// and the stroke width as a percentage of the height of the line's `baseline_fit`.
void write_line_result(const Chars& chars, text_line_type& line);

}  // namespace eqpx::textread
