// The parser of Polish addresses: the first line holds postcode and town, which the city
// dictionary "PL" can confirm; the lines below are the street.
#pragma once

#include "vel/validation/address/address_validation_engine.h"

namespace tavex::vel::validation {

class PLAddressValidationEngine {
 public:
  // Valid exactly when the dictionary confirmed postcode and town.
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

}  // namespace tavex::vel::validation
