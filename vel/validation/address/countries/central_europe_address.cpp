#include "vel/validation/address/countries/central_europe_address.h"

#include "vel/validation/address/address_helpers.h"
#include "vel/validation/engines/pattern.h"

namespace tavex::vel::validation {
namespace {

const std::wstring& lineValue(const ValidationAddress& address, int line) {
  return address.lines[line].getValue();
}

bool isPresent(const Field& line) { return line.getId() != -1; }

// Address is a copy of line 1. When the document lacks that line, it is a copy of the first
// present line among those that its text is made of.
void setAddress(ValidationAddress& address, std::wstring text, const std::vector<int>& textLines) {
  const Field* source = &address.lines[1];
  if (!isPresent(*source)) {
    for (int line : textLines) {
      if (isPresent(address.lines[line])) {
        source = &address.lines[line];
        break;
      }
    }
  }
  address.Address = *source;
  address.Address.setValue(std::move(text));
}

void setCityAndStreet(ValidationAddress& address) {
  if (!lineValue(address, 0).empty()) address.City = address.lines[0];
  if (!lineValue(address, 1).empty()) {
    address.Address = address.lines[1];
    address.AddressLine1 = address.Address;
  }
}

// Street up to the house number, and the town after it.
void splitStreetAndTown(ValidationAddress& address, const Pattern& pattern) {
  if (const std::wstring& first = lineValue(address, 0); !first.empty()) {
    std::wstring town = first;
    if (const auto match = pattern.matchWhole(first)) {
      address.Address = address.lines[0];
      address.Address.setValue((*match)[1]);
      address.AddressLine1 = address.Address;
      town = (*match)[2];
    }
    address.City = address.lines[0];
    address.City.setValue(town);
  }
  if (!lineValue(address, 1).empty()) {
    address.Address = address.lines[1];
    address.AddressLine1 = address.Address;
  }
}

}  // namespace

bool CZAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  static const Pattern kTownAndPart(L"(.*),\\s?(.*)");
  std::wstring text;
  std::vector<int> textLines;
  if (const std::wstring& first = lineValue(address, 0); !first.empty()) {
    const auto match = kTownAndPart.matchWhole(first);
    address.City = address.lines[0];
    address.City.setValue(match ? (*match)[1] : first);
    if (match) text = (*match)[2];
    if (!text.empty()) textLines.push_back(0);
  }
  if (!lineValue(address, 2).empty()) {
    text += L" " + lineValue(address, 1) + L" " + lineValue(address, 2);
    address.AddressLine2 = address.lines[2];
    textLines.push_back(2);
  } else if (!lineValue(address, 1).empty()) {
    text += L" " + lineValue(address, 1);
  }
  setAddress(address, text, textLines);
  if (!lineValue(address, 1).empty()) address.AddressLine1 = address.lines[1];
  setCountry(address, L"Czech Republic", L"CZE", 1.0f);
  return false;
}

bool SKAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  if (!lineValue(address, 0).empty()) address.City = address.lines[0];
  std::wstring text = lineValue(address, 1);
  if (!text.empty()) address.AddressLine1 = address.lines[1];
  if (!lineValue(address, 2).empty()) {
    text += L" " + lineValue(address, 2);
    address.AddressLine2 = address.lines[2];
  }
  setAddress(address, text, {2});
  setCountry(address, L"Slovakia", L"SVK", 1.0f);
  return false;
}

bool HRAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  setCityAndStreet(address);
  setCountry(address, L"Croatia", L"HRV", 1.0f);
  return false;
}

bool SIAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  setCityAndStreet(address);
  setCountry(address, L"Slovenia", L"SVN", 1.0f);
  return false;
}

bool ITAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  // The number may carry letters, as in 12A.
  static const Pattern kStreetAndTown(L"(.*\\d[\\w]*?)\\s(.*)");
  splitStreetAndTown(address, kStreetAndTown);
  setCountry(address, L"Italy", L"ITA", 1.0f);
  return false;
}

bool ROAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  static const Pattern kStreetAndTown(L"(.*\\d)\\s(.*)");
  splitStreetAndTown(address, kStreetAndTown);
  setCountry(address, L"Romania", L"ROU", 1.0f);
  return false;
}

bool BGAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  static const Pattern kLocality(L"(.*)\\.\\s+(.*)");
  std::wstring text;
  if (const std::wstring& first = lineValue(address, 0); !first.empty()) {
    if (const auto match = kLocality.matchWhole(first)) {
      address.City = address.lines[0];
      address.City.setValue((*match)[2]);
    }
    text = first;
    address.AddressLine1 = address.lines[0];
  }
  if (!lineValue(address, 1).empty()) {
    text += L" " + lineValue(address, 1);
    address.AddressLine2 = address.lines[1];
  }
  if (!lineValue(address, 2).empty()) {
    text += L" " + lineValue(address, 2);
    address.AddressLine3 = address.lines[2];
  }
  setAddress(address, text, {0, 2});
  setCountry(address, L"Bulgaria", L"BGR", 1.0f);
  return false;
}

}  // namespace tavex::vel::validation
