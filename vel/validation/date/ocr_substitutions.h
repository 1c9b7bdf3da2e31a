// Which digit a misread character most likely was, given its place in a date.
#pragma once

#include "vel/validation/date/date_layout.h"

namespace tavex::vel::validation {

// Turns any ASCII letter or digit into a digit that can stand in this role: a first digit of a day
// becomes 0 to 3. Other characters, and those of roles that are not digits, stay as they are.
wchar_t substituteMisreadDigit(CharMeaning meaning, wchar_t character);

}  // namespace tavex::vel::validation
