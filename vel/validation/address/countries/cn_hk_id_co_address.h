// The parsers of Chinese, Hong Kong, Indonesian and Colombian addresses, which place lines by
// their position and are never reported valid.
#pragma once

#include "vel/validation/address/address_validation_engine.h"

namespace tavex::vel::validation {

class CNAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

// Names the country only.
class HKAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

class IDAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

// Leaves the record as it came.
class COAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress&, AddressValidationEngine*) { return false; }
};

}  // namespace tavex::vel::validation
