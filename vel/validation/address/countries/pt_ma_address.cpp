#include "vel/validation/address/countries/pt_ma_address.h"

#include "vel/validation/address/address_helpers.h"
#include "vel/validation/address/street_lines.h"
#include "vel/validation/engines/pattern.h"

namespace tavex::vel::validation {
namespace {

const Pattern& moroccanDebris() {
  // Anchored at the end only, so 'CASABLANCA .,' becomes 'CASABLANCA' while punctuation inside or
  // before the text stays.
  static const Pattern kDebris(L"[^A-Z0-9-']+$");
  return kDebris;
}

Field cleanedCopy(const Field& line) {
  return copyOf(line, moroccanDebris().replaceIn(line.getValue(), L""), kFoundConfidence);
}

}  // namespace

bool PTAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  // Four digits, and three more after a blank or the official hyphen.
  static const Pattern kPostcodeAndTown(L"(\\d{4}((?:\\s+|-)\\d{3})?)\\s+(.+)");
  const std::vector<FilledLine> lines = filledLines(address);
  if (lines.empty()) return false;
  const FilledLine& town = lines.back();
  // A town that is already there keeps its postcode too, and the last line still does not count as
  // street.
  if (address.City.getValue().empty()) {
    // '1000-205 LISBOA' gives group 1 '1000-205' and group 3 'LISBOA'; group 2 is only the inner
    // '-205'. Without a match the whole line becomes the town and the postcode is emptied.
    const auto match = kPostcodeAndTown.matchWhole(town.value());
    address.Zip = copyOf(*town.field, match ? (*match)[1] : L"", kFoundConfidence);
    address.City = copyOf(*town.field, match ? (*match)[3] : town.value(), kFoundConfidence);
  }
  std::vector<StreetLine> streets;
  for (size_t i = 0; i + 1 < lines.size(); ++i)
    streets.push_back({lines[i].field, lines[i].value()});
  setStreetLines(address, streets, kFoundConfidence, std::nullopt);
  setCountry(address, L"PORTUGAL", L"PRT", kConfirmedConfidence);
  return false;
}

bool MAAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  // Country fields that the document brought stay.
  if (address.Country.getValue().empty()) {
    address.Country = Field(0, 0, {}, L"Country", L"MOROCCO", kConfirmedConfidence, 0);
  }
  if (address.CountryShort.getValue().empty()) {
    address.CountryShort = Field(0, 0, {}, L"CountryShort", L"MAR", kConfirmedConfidence, 0);
  }
  if (address.lines[1].getValue().empty()) {
    handleOneLineAddress(address);
  } else {
    handleTwoLineAddress(address);
  }
  return false;
}

const Fast* MAAddressValidationEngine::getCityDatabase(AddressValidationEngine* engine) {
  return engine->getCityDb("MA");
}

bool MAAddressValidationEngine::handleOneLineAddress(ValidationAddress& address) const {
  address.Address = cleanedCopy(address.lines[0]);
  address.AddressLine1 = address.Address;
  return false;
}

bool MAAddressValidationEngine::handleTwoLineAddress(ValidationAddress& address) const {
  handleOneLineAddress(address);
  address.City = cleanedCopy(address.lines[1]);
  return false;
}

}  // namespace tavex::vel::validation
