// Makes the text of a code line from its characters: finds its fields, trims what does not belong
// to them, and validates the routing and amount fields.
#pragma once

#include "engine/codeline/cheque/routing_field.h"

namespace eqpx::codeline {

// Writes the three texts and `code_line_valid`. Leaves in `chars` those that belong to the line,
// less the amount field, which is printed later and need not be in line with the rest.
void assemble_code_line(CodeLineChars& chars, RoutingCheck check, check_info_type& info);

}  // namespace eqpx::codeline
