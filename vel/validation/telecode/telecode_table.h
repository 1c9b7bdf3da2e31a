// The Chinese telegraph code for traditional characters.
#pragma once

#include <optional>

namespace tavex::vel::validation {

// The character of a code from 1 to 9798, if it has one. No character has two codes.
std::optional<wchar_t> telecodeCharacter(int code);

}  // namespace tavex::vel::validation
