/*
 * Chooses the address parser for a document from its country code and state. Each parser class is
 * wrapped in a plain function of one common signature, and a table pairs these functions with the
 * two-letter and three-letter codes. parserFor only selects: the caller runs the returned function
 * with the address and the engine, and has to handle a null result for a code that the table
 * lacks.
 */
#include "vel/validation/address/country_dispatch.h"

#include <string_view>

#include "vel/validation/address/countries/ar_address.h"
#include "vel/validation/address/countries/au_address.h"
#include "vel/validation/address/countries/ca_address.h"
#include "vel/validation/address/countries/central_europe_address.h"
#include "vel/validation/address/countries/cn_hk_id_co_address.h"
#include "vel/validation/address/countries/de_es_fr_address.h"
#include "vel/validation/address/countries/gb_address.h"
#include "vel/validation/address/countries/ie_mt_bh_address.h"
#include "vel/validation/address/countries/in_address.h"
#include "vel/validation/address/countries/jp_pa_sv_tw_address.h"
#include "vel/validation/address/countries/mx_address.h"
#include "vel/validation/address/countries/my_sg_th_address.h"
#include "vel/validation/address/countries/nz_ph_address.h"
#include "vel/validation/address/countries/pl_address.h"
#include "vel/validation/address/countries/pt_ma_address.h"
#include "vel/validation/address/countries/us_address.h"

namespace tavex::vel::validation {
namespace {

// Builds a fresh parser for each call, so members such as the American parser's remembered city
// dictionary cannot carry over from one address to the next. A parser class needs only a default
// constructor and a matching validateAddress; no common base class is required.
template <typename Parser>
bool parseWith(ValidationAddress& address, AddressValidationEngine* engine) {
  Parser parser;
  return parser.validateAddress(address, engine);
}

// The codes are views of string literals, which live as long as the program, so the table owns
// nothing.
struct Country {
  std::wstring_view alpha2;
  std::wstring_view alpha3;
  CountryParser parser;
};

// No code occurs twice, so the order of the rows does not affect the result. A new country needs
// its header above and one row here.
constexpr Country kCountries[] = {
    {L"US", L"USA", parseWith<USAddressValidationEngine>},
    {L"AU", L"AUS", parseWith<AUAddressValidationEngine>},
    {L"NZ", L"NZL", parseWith<NZAddressValidationEngine>},
    {L"MY", L"MYS", parseWith<MYAddressValidationEngine>},
    {L"ID", L"IDN", parseWith<IDAddressValidationEngine>},
    {L"TH", L"THA", parseWith<THAddressValidationEngine>},
    {L"HK", L"HKG", parseWith<HKAddressValidationEngine>},
    {L"SG", L"SGP", parseWith<SGAddressValidationEngine>},
    {L"CN", L"CHN", parseWith<CNAddressValidationEngine>},
    {L"PH", L"PHL", parseWith<PHAddressValidationEngine>},
    {L"IN", L"IND", parseWith<INAddressValidationEngine>},
    {L"CA", L"CAN", parseWith<CAAddressValidationEngine>},
    {L"AR", L"ARG", parseWith<ARAddressValidationEngine>},
    {L"BR", L"BRA", parseWith<BRAddressValidationEngine>},
    {L"CO", L"COL", parseWith<COAddressValidationEngine>},
    {L"MX", L"MEX", parseWith<MXAddressValidationEngine>},
    {L"PL", L"POL", parseWith<PLAddressValidationEngine>},
    {L"FR", L"FRA", parseWith<FRAddressValidationEngine>},
    {L"DE", L"DEU", parseWith<DEAddressValidationEngine>},
    {L"ES", L"ESP", parseWith<ESAddressValidationEngine>},
    {L"GB", L"GBR", parseWith<GBAddressValidationEngine>},
    {L"PT", L"PRT", parseWith<PTAddressValidationEngine>},
    {L"BH", L"BHR", parseWith<BHAddressValidationEngine>},
    {L"HR", L"HRV", parseWith<HRAddressValidationEngine>},
    {L"CZ", L"CZE", parseWith<CZAddressValidationEngine>},
    {L"IE", L"IRL", parseWith<IEAddressValidationEngine>},
    {L"IT", L"ITA", parseWith<ITAddressValidationEngine>},
    {L"MT", L"MLT", parseWith<MTAddressValidationEngine>},
    {L"RO", L"ROU", parseWith<ROAddressValidationEngine>},
    {L"SK", L"SVK", parseWith<SKAddressValidationEngine>},
    {L"SI", L"SVN", parseWith<SIAddressValidationEngine>},
    {L"BG", L"BGR", parseWith<BGAddressValidationEngine>},
    {L"MA", L"MAR", parseWith<MAAddressValidationEngine>},
    {L"PA", L"PAN", parseWith<PAAddressValidationEngine>},
    {L"SV", L"SLV", parseWith<SVAddressValidationEngine>},
    {L"TW", L"TWN", parseWith<TWAddressValidationEngine>},
    {L"JP", L"JPN", parseWith<JPAddressValidationEngine>},
};

// Consular addresses abroad are written the American way.
constexpr std::wstring_view kConsularState = L"CONSULAR";

}  // namespace

// The consular check comes before the table, so an address with state 'CONSULAR' and code 'DEU'
// goes to the American parser, not the German one. An empty code takes the same way, which makes
// that parser the default.
CountryParser parserFor(const ValidationAddress& address) {
  const std::wstring& code = address.CountryShort.getValue();
  if (address.State.getValue() == kConsularState || code.empty()) {
    return parseWith<USAddressValidationEngine>;
  }
  for (const Country& country : kCountries) {
    // The comparison is exact: 'PL' and 'POL' both find the Polish parser, while 'pl' finds none.
    if (code == country.alpha2 || code == country.alpha3) return country.parser;
  }
  // An unknown code is not handed to the American default; null lets the caller tell it from a
  // missing code.
  return nullptr;
}

}  // namespace tavex::vel::validation
