// Reads the "Text Lines" object of a JSON report back into records. This is no general JSON parser:
// it looks for the writer's keys in the writer's order.
#pragma once

#include <string_view>

#include "engine/core/status.h"
#include "engine/records/text_line.h"

namespace eqpx {

// Appends the lines of the first such object in `text`, and drops all up to its closing brace.
// kNotFound, with nothing changed, if there is none; kMetadataFormat if it is malformed or exceeds
// the limits of a line.
Status read_text_lines_json(std::string_view& text, text_line_list_type& list);

}  // namespace eqpx
