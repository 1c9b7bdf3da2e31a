// The XML parser recurses once for each level of elements, so texts from outside are measured
// first.
#pragma once

#include <string_view>

namespace tavex::jnx::utilities {

inline constexpr int kMaxXmlNesting = 256;

// Throws std::runtime_error if elements nest deeper than that. Other faults are left to the parser.
void checkXmlNesting(std::string_view text);

}  // namespace tavex::jnx::utilities
