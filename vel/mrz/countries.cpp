#include "vel/mrz/countries.h"

#include <algorithm>

namespace tavex::vel::mrz {
namespace {

struct Country {
  std::wstring_view alpha3;
  std::wstring_view alpha2;
  std::wstring_view name;
};

constexpr Country kCountries[] = {
#include "vel/mrz/country_table.inc"
};

constexpr std::wstring_view kFurtherCodes[] = {
    L"TMP", L"FXX", L"ANT", L"NTZ", L"ROM", L"ZAR",  // Withdrawn or reserved by ISO.
    L"D",                                            // Germany.
    L"GBD", L"GBN", L"GBO", L"GBP", L"GBS",          // British nationals other than citizens.
    L"UNO", L"UNA",                                  // The United Nations and their agencies.
    L"XXA", L"XXB", L"XXC", L"XXX",                  // Stateless, refugees, unspecified.
};

}  // namespace

bool isCountryCode(std::wstring_view code) {
  const auto hasCode = [code](const Country& country) {
    return country.alpha2 == code || country.alpha3 == code;
  };
  return std::ranges::any_of(kCountries, hasCode) || std::ranges::count(kFurtherCodes, code) > 0;
}

std::optional<std::wstring_view> countryName(std::wstring_view code) {
  if (code == L"WWW") return L"World Wide";
  const Country* country = std::ranges::find(kCountries, code, &Country::alpha3);
  return country != std::end(kCountries) ? std::optional(country->name) : std::nullopt;
}

}  // namespace tavex::vel::mrz
