// The syntax of field templates, which say what characters a field may hold: alternatives such as
// "1:1[0-9]1:1[A-Z]" or "1:9999[A-z ]", separated by ';'. A backquote makes a ']' literal.

#pragma once

#include <string_view>

#include "engine/core/status.h"

namespace eqpx {

// How an item opens: one character, or a run of any length.
inline constexpr std::string_view kPositionItem = "1:1[";
inline constexpr std::string_view kRunItem = "1:9999[";

// The index of the bracket that closes the class which `text` starts in, or npos.
size_t find_class_end(std::string_view text);

// Removes the first alternative and its ';' from `rest`, and returns it. A ';' separates only where
// an item follows it.
std::string_view take_template_alternative(std::string_view& rest);

// kBadFieldTemplate unless every alternative is well formed. An empty text is.
Status parse_field_template(std::string_view text);

// The fewest characters that the template admits: 1 for free text ("1:9999[..."), else the least
// number of "1:1[" items between two semicolons.
int field_template_min_length(std::string_view text);

}  // namespace eqpx
