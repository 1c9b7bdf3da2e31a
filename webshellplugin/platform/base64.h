// Standard base64 (RFC 4648 alphabet, with padding), in one table-driven pass each way.
//
// Decoding is strict: no line breaks, blanks or "data:" prefixes, a length that is a multiple of
// four and padding only at the end. Anything else is refused whole.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace webshell::platform {

std::string base64Encode(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

}  // namespace webshell::platform
