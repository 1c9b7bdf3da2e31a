// The syntax of field templates, which say what characters a field may hold: alternatives such as
// "1:1[0-9]1:1[A-Z]" or "1:9999[A-z ]", separated by ';'. A backquote makes a ']' literal.

#pragma once

#include <string_view>

#include "engine/core/status.h"

namespace eqpx {

// Removes the first alternative and its ';' from `rest`, and returns it. A ';' separates only where
// an item follows it.
std::string_view take_template_alternative(std::string_view& rest);

// kBadFieldTemplate unless every alternative is well formed. An empty text is.
Status parse_field_template(std::string_view text);

// The fewest characters that the template admits: 1 for free text ("1:9999[..."), else the least
// number of "1:1[" items between two semicolons.
int field_template_min_length(std::string_view text);

}  // namespace eqpx
