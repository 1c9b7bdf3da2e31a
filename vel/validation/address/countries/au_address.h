// The parser of Australian addresses: street lines, an optional unit or floor line, and a suburb,
// state and postcode line. It uses no dictionary and always reports the address as valid.
#pragma once

#include "vel/validation/address/address_validation_engine.h"

namespace tavex::vel::validation {

class AUAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

}  // namespace tavex::vel::validation
