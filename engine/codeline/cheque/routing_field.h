// The routing field of a code line: nine digits between two transit symbols, or one of two shorter
// forms between an on-us and a transit symbol.
#pragma once

#include <optional>

#include "engine/codeline/cheque/code_line_chars.h"

namespace eqpx::codeline {

struct RoutingField {
  int start = 0;  // Its opening transit symbol, or the position after the on-us symbol.
  int end = 0;    // The position after its closing symbol.
  bool valid = false;
};

// The values of `check_micr_transit_validation_type`; any other counts as kAba.
enum class RoutingCheck { kAba = 0, kNone = 1, kLeadDigit = 2 };

// Takes second choices where the field calls for them, and to satisfy its checksum.
std::optional<RoutingField> find_routing_field(CodeLineChars& chars, RoutingCheck check);

}  // namespace eqpx::codeline
