/*
 * Repairs misread text, either character by character in place or as a whole token by lookup.
 */
#include "vel/validation/address/street_repairs.h"

namespace tavex::vel::validation {

// `count` must not exceed the text's length, and `map.to` must be at least as long as `map.from`.
void mapCharacters(std::wstring& text, size_t count, const Replacement& map) {
  for (size_t i = 0; i < count; ++i) {
    if (const size_t at = map.from.find(text[i]); at != std::wstring_view::npos) {
      text[i] = map.to[at];
    }
  }
}

std::wstring replacedToken(std::wstring_view token, std::span<const Replacement> table) {
  for (const Replacement& row : table) {
    if (row.from == token) return std::wstring(row.to);
  }
  return std::wstring(token);
}

}  // namespace tavex::vel::validation
