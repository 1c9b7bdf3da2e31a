// Finds the lines of machine print on a page.
#pragma once

#include "engine/core/image.h"
#include "engine/records/settings/find_text_settings.h"
#include "engine/records/text_line.h"

namespace eqpx {

struct zone_extract_settings_type;

// Where to paint the pixels of the text that is found; both places are optional.
struct TextMarks {
  Image* mask = nullptr;           // Replaced by a 1-bit image of the page's size.
  MutableImageView index_image{};  // 8-bit, of the page's size.
  uint8_t component_label = 0;     // What the index image gets for found text,
  uint8_t code_char_label = 0;     // and for the characters of a cheque's code line.
};

// Replaces the lines of `list` by those found: horizontal before vertical, and of each the dark
// before the light. Code lines and MRZ lines stay, after them, and text inside a code line is
// dropped. Without `find_mp_lines` only that last rule is applied to the list as it is.
//
// A gray or colour page is searched with the help of the recogniser, within `zones` if given.
Status find_text_lines(ImageView page, find_text_settings_type settings, text_line_list_type& list,
                       const TextMarks& marks = {},
                       const zone_extract_settings_type* zones = nullptr);

}  // namespace eqpx
