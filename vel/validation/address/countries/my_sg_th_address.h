// The parsers of Malaysian, Singaporean and Thai addresses, which place lines by their position
// and a few patterns, and are never reported valid.
#pragma once

#include "vel/validation/address/address_validation_engine.h"

namespace tavex::vel::validation {

// The lowest line that starts with a postcode holds postcode and city; the state is below it.
class MYAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

// One, two or three lines, the last ending in the postcode.
class SGAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

// Names the country only.
class THAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

}  // namespace tavex::vel::validation
