// Judges a machine-readable zone that the engine read: whether it is whole and its check digits
// hold, and, if not, why, in the words that the host refuses it with.
#pragma once

#include <string>
#include <vector>

#include "engine/api/eqpx.h"

namespace capture {

// The zone's lines, the document's top line first.
std::vector<std::string> zone_lines(const mrz_info_type& info);

// Why the zone is not to be printed, with its lines quoted, as "only part of a machine-readable
// zone read: LINES (REASON)"; empty for a whole zone whose check digits hold.
std::string refusal_of(const mrz_info_type& info);

}  // namespace capture
