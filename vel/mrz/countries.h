// The countries of ISO 3166-1, by the codes that machine-readable zones use. Codes are compared
// exactly: strip the fillers first.
#pragma once

#include <optional>
#include <string_view>

namespace tavex::vel::mrz {

// Whether it is an assigned two- or three-letter code, or one of the further codes of ICAO 9303.
bool isCountryCode(std::wstring_view code);

// The English short name, as of 2017, of a three-letter ISO code or of "WWW". The codes that only
// ICAO 9303 uses, Germany's "D" among them, have none.
std::optional<std::wstring_view> countryName(std::wstring_view code);

}  // namespace tavex::vel::mrz
