/*
 * Builds the country table at compile time from an included list and finds names in it by a linear
 * search on the three-letter code, after answering "WWW" by itself.
 */
#include "vel/mrz/countries.h"

#include <algorithm>

namespace tavex::vel::mrz {
namespace {

constexpr Country kCountries[] = {
#include "vel/mrz/country_table.inc"
};
static_assert(std::size(kCountries) == 249);

}  // namespace

std::span<const Country> countries() { return kCountries; }

std::optional<std::wstring_view> countryName(std::wstring_view code) {
  if (code == L"WWW") return L"World Wide";
  const Country* country = std::ranges::find(kCountries, code, &Country::alpha3);
  return country != std::end(kCountries) ? std::optional(country->name) : std::nullopt;
}

}  // namespace tavex::vel::mrz
