// Judges a cheque's code line that the engine read: whether it holds a routing field whose
// checksum holds, or whose number the engine takes as valid as read, and an on-us field after it,
// and, if not, why, in the words that the host refuses it with.
#pragma once

#include <string>

#include "engine/api/eqpx.h"

namespace capture {

// The line as the engine wrote it: C the transit symbol, P the on-us symbol, - the dash, / the
// amount symbol, and a space for an empty place.
std::string code_line_of(const check_info_type& info);

// Why the line is not to be printed, with its text quoted, as "only part of a code line read:
// TEXT (REASON)" or "a code line read that cannot be trusted: TEXT (REASON)"; empty for a line
// that holds a routing field whose checksum holds and an on-us field after it.
std::string refusal_of(const check_info_type& info);

}  // namespace capture
