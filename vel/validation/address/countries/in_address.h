// The parser of Indian addresses: PIN code, state and city are taken from the end of the joined
// lines; the city dictionary "IN" can confirm them.
#pragma once

#include <map>
#include <set>
#include <string>

#include "vel/validation/address/address_validation_engine.h"

namespace tavex::vel::validation {

extern const std::set<std::wstring> INDIAN_STATE_NAMES;
extern const std::map<std::wstring, std::wstring> INDIAN_STATE_ALIASES;

class INAddressValidationEngine {
 public:
  // Valid exactly when the dictionary confirmed city, state and PIN code.
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

// Upper-cases every character but white space, in place.
void capitalize(std::wstring& text);

// The state or territory of a PIN code, by its first three or two digits; empty when unlisted.
std::wstring stateFromZip(const std::wstring& zip);

}  // namespace tavex::vel::validation
