// Picks the found page out of a report, in the form that the tokens for external corners and sides
// read.
#pragma once

#include <string_view>

#include "engine/core/memory.h"
#include "engine/core/status.h"
#include "numeric/tetragon.h"

namespace eqpx {

// Drops all up to the end of `key` and reads the number there; `value` stays if there is none.
// kBadExternalPage, with nothing changed, if the key is missing.
Status parse_double_after_key(std::string_view key, std::string_view& text, double& value);

// The first corners in a JSON report; kBadExternalPage if one is missing.
Status read_corners_from_json_report(std::string_view report, tetragon_type& corners);

// Each appends the first such values in `report`, separated by commas. After kBadExternalPage,
// `out` has the corners or sides before the missing one.
Status copy_corners_from_text_report(std::string_view report, String& out);
Status copy_corners_from_json_report(std::string_view report, String& out);
Status copy_sides_from_text_report(std::string_view report, String& out);
Status copy_sides_from_json_report(std::string_view report, String& out);

}  // namespace eqpx
