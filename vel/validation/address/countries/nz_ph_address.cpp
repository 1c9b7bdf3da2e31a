#include "vel/validation/address/countries/nz_ph_address.h"

#include "vel/validation/address/address_helpers.h"
#include "vel/validation/engines/pattern.h"

namespace tavex::vel::validation {
namespace {

constexpr int kLastCityLine = 5;
constexpr int kStreetLines = 3;

const std::wstring& lineValue(const ValidationAddress& address, int line) {
  return address.lines[line].getValue();
}

}  // namespace

bool NZAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  static const Pattern kCityAndPostcode(L"(.*)\\s+(\\S+)");
  int cityLine = lineValue(address, 2).empty() ? -1 : 2;
  for (int line = kLastCityLine; line >= 0 && cityLine < 0; --line) {
    if (!lineValue(address, line).empty()) cityLine = line;
  }
  if (cityLine >= 0) {
    const std::wstring& text = lineValue(address, cityLine);
    const auto match = kCityAndPostcode.matchWhole(text);
    for (int line = 0; line < std::min(cityLine, kStreetLines); ++line) {
      addressLine(address, line + 1) = address.lines[line];
      if (line == 0) {
        address.Address = address.lines[0];
      } else {
        address.Address.setValue(address.Address.getValue() + L" " + lineValue(address, line));
      }
    }
    const Field& source = address.lines[cityLine];
    address.City = copyOf(source, match ? (*match)[1] : text, source.getConfidence());
    if (match && !(*match)[2].empty())
      address.Zip = copyOf(source, (*match)[2], source.getConfidence());
  }
  setCountry(address, L"New Zealand", L"NZL", 1.0f);
  return false;
}

bool PHAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  static const Pattern kDesignator(L"(.*)\\s+(ST|STREET|SORA|RD|ROAD|AVE|CIRCLE)\\s+(.*)");
  static const Pattern kLastTwoWords(L"(.*)\\s+(\\S+\\s+\\S+)");
  if (!lineValue(address, 1).empty()) {
    address.Address = address.lines[0];
    address.AddressLine1 = address.Address;
    address.City = address.lines[1];
  } else {
    const std::wstring& line = lineValue(address, 0);
    std::wstring street = line, city;
    if (const auto match = kDesignator.matchWhole(line)) {
      street = (*match)[1] + L" " + (*match)[2];
      city = (*match)[3];
    } else if (const auto words = kLastTwoWords.matchWhole(line)) {
      street = (*words)[1];
      city = (*words)[2];
    }
    const Field& source = address.lines[0];
    address.Address = copyOf(source, street, source.getConfidence());
    address.AddressLine1 = address.Address;
    address.City = copyOf(source, city, source.getConfidence());
  }
  setCountry(address, L"Philippines", L"PHL", 1.0f);
  return false;
}

}  // namespace tavex::vel::validation
