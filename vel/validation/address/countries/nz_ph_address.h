// The parsers of New Zealand and Philippine addresses, which place lines by their position and
// are never reported valid.
#pragma once

#include "vel/validation/address/address_validation_engine.h"

namespace tavex::vel::validation {

// Town and postcode on line 2, or on the last line; the street above.
class NZAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

// Two lines as they are, or one line split at its street designator.
class PHAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

}  // namespace tavex::vel::validation
