#include "vel/validation/address/countries/cn_hk_id_co_address.h"

#include "vel/validation/address/address_helpers.h"

namespace tavex::vel::validation {

bool CNAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  address.AddressLine1 = address.lines[0];
  address.AddressLine2 = address.lines[1];
  setCountry(address, L"China", L"CHN", 1.0f);
  return false;
}

bool HKAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  setCountry(address, L"Hong Kong", L"HKG", 1.0f);
  return false;
}

bool IDAddressValidationEngine::validateAddress(ValidationAddress& address,
                                                AddressValidationEngine*) {
  address.AddressLine1 = address.lines[0];
  address.AddressLine2 = address.lines[1];
  address.Address = address.lines[0];
  address.Address.setValue(address.lines[0].getValue() + L", " + address.lines[1].getValue());
  address.City = address.lines[2];
  setCountry(address, L"Indonesia", L"IDN", 1.0f);
  return false;
}

}  // namespace tavex::vel::validation
