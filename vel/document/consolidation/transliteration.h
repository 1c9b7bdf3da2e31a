// How a machine-readable zone spells accented letters in plain capitals.
#pragma once

#include <string_view>
#include <vector>

namespace tavex::vel::document {

// The zone's spellings of `letter` or else of its capital, longest first; none for a plain letter.
std::vector<std::wstring_view> plainFormsOf(wchar_t letter);

// A letter of one country that the zone spells with two, and that recognition of the printed text
// mistakes for a plain character.
struct SpecialCharacterRule {
  std::wstring_view country;
  std::wstring_view zoneText;
  wchar_t visualCharacter;
  wchar_t specialCharacter;
};

// The rule with these three values, or null.
const SpecialCharacterRule* findSpecialCharacterRule(std::wstring_view country,
                                                     std::wstring_view zone_text,
                                                     wchar_t visual_character);

}  // namespace tavex::vel::document
