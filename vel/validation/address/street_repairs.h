// The character and word repairs of misread street lines that the American and Australian
// parsers share.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tavex::vel::validation {

// A misread text and what it stands for; as a character map, the i-th of `from` maps to the i-th
// of `to`.
struct Replacement {
  std::wstring_view from;
  std::wstring_view to;
};

// Letters read for digits in a house number, and digits read for letters in a name.
inline constexpr Replacement kHouseNumberRepairs = {L"BIlOSZ", L"811052"};
inline constexpr Replacement kNameRepairs = {L"01258", L"OIZSB"};

// Maps the first `count` characters.
void mapCharacters(std::wstring& text, size_t count, const Replacement& map);

// What the table gives for the whole token, or the token.
std::wstring replacedToken(std::wstring_view token, std::span<const Replacement> table);

}  // namespace tavex::vel::validation
