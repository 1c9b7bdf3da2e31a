#include "vel/validation/telecode/telecode_table.h"

#include <cstdint>
#include <iterator>

namespace tavex::vel::validation {
namespace {

// Indexed by code; 0 where a code has no character.
constexpr uint16_t kTelecodeMap[] = {
#include "vel/validation/telecode/telecode_table.inc"
};

}  // namespace

std::optional<wchar_t> telecodeCharacter(int code) {
  if (code < 0 || code >= std::ssize(kTelecodeMap) || kTelecodeMap[code] == 0) return std::nullopt;
  return kTelecodeMap[code];
}

}  // namespace tavex::vel::validation
