#include "vel/validation/address/country_dispatch.h"

#include <string_view>

#include "vel/validation/address/countries/ar_address.h"
#include "vel/validation/address/countries/au_address.h"
#include "vel/validation/address/countries/ca_address.h"
#include "vel/validation/address/countries/de_es_fr_address.h"
#include "vel/validation/address/countries/gb_address.h"
#include "vel/validation/address/countries/in_address.h"
#include "vel/validation/address/countries/mx_address.h"
#include "vel/validation/address/countries/pl_address.h"
#include "vel/validation/address/countries/us_address.h"

namespace tavex::vel::validation {
namespace {

template <typename Parser>
bool parseWith(ValidationAddress& address, AddressValidationEngine* engine) {
  Parser parser;
  return parser.validateAddress(address, engine);
}

struct Country {
  std::wstring_view alpha2;
  std::wstring_view alpha3;
  CountryParser parser;
};

constexpr Country kCountries[] = {
    {L"US", L"USA", parseWith<USAddressValidationEngine>},
    {L"AU", L"AUS", parseWith<AUAddressValidationEngine>},
    {L"IN", L"IND", parseWith<INAddressValidationEngine>},
    {L"CA", L"CAN", parseWith<CAAddressValidationEngine>},
    {L"AR", L"ARG", parseWith<ARAddressValidationEngine>},
    {L"BR", L"BRA", parseWith<BRAddressValidationEngine>},
    {L"MX", L"MEX", parseWith<MXAddressValidationEngine>},
    {L"PL", L"POL", parseWith<PLAddressValidationEngine>},
    {L"FR", L"FRA", parseWith<FRAddressValidationEngine>},
    {L"DE", L"DEU", parseWith<DEAddressValidationEngine>},
    {L"ES", L"ESP", parseWith<ESAddressValidationEngine>},
    {L"GB", L"GBR", parseWith<GBAddressValidationEngine>},
};

// Consular addresses abroad are written the American way.
constexpr std::wstring_view kConsularState = L"CONSULAR";

}  // namespace

CountryParser parserFor(const ValidationAddress& address) {
  const std::wstring& code = address.CountryShort.getValue();
  if (address.State.getValue() == kConsularState || code.empty()) {
    return parseWith<USAddressValidationEngine>;
  }
  for (const Country& country : kCountries) {
    if (code == country.alpha2 || code == country.alpha3) return country.parser;
  }
  return nullptr;
}

}  // namespace tavex::vel::validation
