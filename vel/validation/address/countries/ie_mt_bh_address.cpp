#include "vel/validation/address/countries/ie_mt_bh_address.h"

#include "vel/validation/address/address_helpers.h"
#include "vel/validation/engines/pattern.h"

namespace tavex::vel::validation {
namespace {

const std::wstring& lineValue(const ValidationAddress& address, int line) {
  return address.lines[line].getValue();
}

}  // namespace

bool IEAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  // A doubled comma is tried first: the greedy street would otherwise keep one of them.
  static const Pattern kDoubleComma(L"(.*),,(.*)");
  static const Pattern kComma(L"(.*),,?(.*)");
  std::wstring street, town;
  if (const std::wstring& first = lineValue(address, 0); !first.empty()) {
    auto match = kDoubleComma.matchWhole(first);
    if (!match) match = kComma.matchWhole(first);
    street = match ? (*match)[1] : first;
    if (match) town = (*match)[2];
    address.AddressLine1 = address.lines[0];
  }
  if (lineValue(address, 1).empty()) {
    address.City = address.lines[0];
  } else {
    town = lineValue(address, 1);
    address.City = address.lines[1];
  }
  if (!lineValue(address, 2).empty()) {
    street += L" " + lineValue(address, 2);
    address.AddressLine2 = address.lines[2];
  }
  address.Address = address.lines[0];
  address.Address.setValue(street);
  address.City.setValue(town);
  setCountry(address, L"Ireland", L"IRL", 1.0f);
  return false;
}

bool MTAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  static const Pattern kTownPostcodeCountry(L"(.*),\\s?(.*),\\s?(.*)");
  std::wstring text;
  if (!lineValue(address, 0).empty()) {
    text = lineValue(address, 0);
    address.AddressLine1 = address.lines[0];
  }
  if (!lineValue(address, 1).empty()) {
    text += L" " + lineValue(address, 1);
    address.AddressLine2 = address.lines[1];
  }
  if (const std::wstring& third = lineValue(address, 2); !third.empty()) {
    std::wstring town = third, postcode;
    if (const auto match = kTownPostcodeCountry.matchWhole(third)) {
      town = (*match)[1];
      postcode = (*match)[2];
      text += L" ";
      if ((*match)[3] != L"MALTA") text += (*match)[3];
    }
    address.City = address.lines[2];
    address.City.setValue(town);
    address.Zip = address.lines[2];
    address.Zip.setValue(postcode);
  }
  address.Address = address.lines[0];
  address.Address.setValue(text);
  setCountry(address, L"Malta", L"MLT", 1.0f);
  return false;
}

bool BHAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  static const Pattern kTownAndBlock(L"(.*)\\s(\\d+)");
  if (!lineValue(address, 0).empty()) {
    address.Address = address.lines[0];
    address.AddressLine1 = address.Address;
  }
  if (const std::wstring& second = lineValue(address, 1); !second.empty()) {
    const auto match = kTownAndBlock.matchWhole(second);
    address.City = address.lines[1];
    address.City.setValue(match ? (*match)[1] : second);
    address.Zip = address.lines[1];
    address.Zip.setValue(match ? (*match)[2] : L"");
  }
  setCountry(address, L"Bahrain", L"BHR", 1.0f);
  return false;
}

}  // namespace tavex::vel::validation
