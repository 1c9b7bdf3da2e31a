#include "vel/validation/address/countries/jp_pa_sv_tw_address.h"

#include "vel/validation/address/address_helpers.h"

namespace tavex::vel::validation {
namespace {

constexpr Field ValidationAddress::*kStreetMembers[] = {
    &ValidationAddress::Address,      &ValidationAddress::AddressLine1,
    &ValidationAddress::AddressLine2, &ValidationAddress::AddressLine3,
    &ValidationAddress::AddressLine4, &ValidationAddress::AddressLine5,
};

}  // namespace

template <const wchar_t* kName, const wchar_t* kCode>
bool PassThroughAddressValidationEngine<kName, kCode>::validateAddress(ValidationAddress& address,
                                                                       AddressValidationEngine*) {
  if (address.Country.getValue().empty()) {
    address.Country = Field(0, 0, {}, L"Country", kName, kConfirmedConfidence, 0);
  }
  if (address.CountryShort.getValue().empty()) {
    address.CountryShort = Field(0, 0, {}, L"CountryShort", kCode, kConfirmedConfidence, 0);
  }
  for (size_t line = 0; line < std::size(kStreetMembers); ++line) {
    if (address.lines[line].getValue().empty()) continue;
    address.*kStreetMembers[line] = address.lines[line];
    (address.*kStreetMembers[line]).setConfidence(kFoundConfidence);
  }
  return false;
}

template class PassThroughAddressValidationEngine<kJapan, kJapanCode>;
template class PassThroughAddressValidationEngine<kPanama, kPanamaCode>;
template class PassThroughAddressValidationEngine<kElSalvador, kElSalvadorCode>;
template class PassThroughAddressValidationEngine<kTaiwan, kTaiwanCode>;

}  // namespace tavex::vel::validation
