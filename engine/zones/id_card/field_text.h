// Trims the recognised text of a card field of what does not belong to it: stray marks from
// printed rules, pieces of neighbouring fields, weak blobs at its ends.
#pragma once

#include "engine/records/text_line.h"

namespace eqpx {

// After each reading, for a free-text field: leading marks unless it is aligned left, trailing
// ones unless it is aligned right (a kept end comma or stop stays).
void trim_field_marks(text_line_type& line, bool keep_end_comma, bool aligned_left,
                      bool aligned_right);

// Once, with the line's final corners.
void clean_field_text(text_line_type& line);

// Of a template: no characters fixed, such as "1:9999[A-Z ]", or none at all.
bool is_free_text_template(std::string_view pattern);

}  // namespace eqpx
