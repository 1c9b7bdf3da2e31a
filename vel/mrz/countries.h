// The countries of ISO 3166-1, by the codes that machine-readable zones use, with their English
// short names as of 2017.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace tavex::vel::mrz {

struct Country {
  std::wstring_view alpha3;
  std::wstring_view alpha2;
  std::wstring_view name;
};

// The 249 assigned countries, by their three-letter codes.
std::span<const Country> countries();

// The English short name, as of 2017, of a three-letter ISO code or of "WWW". The codes that only
// ICAO 9303 uses, Germany's "D" among them, have none.
std::optional<std::wstring_view> countryName(std::wstring_view code);

}  // namespace tavex::vel::mrz
