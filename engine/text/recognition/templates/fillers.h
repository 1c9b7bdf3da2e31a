// Makes up for punctuation that a template prescribes and the image has lost.
#pragma once

#include "engine/text/recognition/chars/char_box.h"
#include "engine/text/recognition/templates/line_template.h"

namespace eqpx::textread {

// Inserts a filler, a box without scores, wherever a position admits just one of ' , - . and the
// box there is something else, for as long as the line is short of characters.
void align_chars_to_field_template(CharBoxes& boxes, const field_template_type& alternative);

}  // namespace eqpx::textread
