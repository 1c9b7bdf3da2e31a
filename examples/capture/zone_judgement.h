// Judges a machine-readable zone that the engine read: whether it is whole and its check digits
// hold, and, if not, why, in the words that both hosts refuse it with.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/api/eqpx.h"

namespace capture {

// Reads the zone of `image` into a cleared `info` as both hosts have the engine read it, letting it
// try its runners-up where a field's check digit fails. Returns the engine's status.
int read_zone(const eqpx_image_type& image, mrz_info_type& info);

// The zone's lines, the document's top line first.
std::vector<std::string> zone_lines(const mrz_info_type& info);

// Why the zone is not to be printed, with its lines quoted, as "only part of a machine-readable
// zone read: LINES (REASON)"; empty for a whole zone whose check digits, dates, codes of states and
// sex hold.
std::string refusal_of(const mrz_info_type& info);

// The same for a host that prints `printed`, lines that another reader took from the same
// picture: judged only where they are the lines of `info`, and otherwise refused, quoted.
std::string refusal_of(const mrz_info_type& info, std::span<const std::string> printed);

}  // namespace capture
