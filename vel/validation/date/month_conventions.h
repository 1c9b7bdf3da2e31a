// Month abbreviations: those of each country's language, and the odd forms that documents print.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavex::vel::validation {

struct MonthConventions {
  // By three-letter country code, in any case. English for every code that it does not know.
  static const MonthConventions& of(std::wstring_view countryCode);

  // `value` with the third letter added to a name that this language may print with two, if one
  // stands at `position`.
  std::wstring widenShortName(std::wstring value, size_t position) const;

  std::array<std::wstring_view, 12> monthNames;  // Three lower-case letters, January first.
  // One letter class per position, so it also passes misread names. The nearest name is meant.
  std::wstring_view monthRegex;
  std::array<std::wstring_view, 2> namesWithShortForm;
};

// Brings both halves of a bilingual month to three letters: "AUG/AOUT" becomes "AUG/AUG".
std::wstring shortenBilingualMonths(std::wstring value);

}  // namespace tavex::vel::validation
