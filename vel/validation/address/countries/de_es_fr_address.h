// The parsers of German, Spanish and French addresses: one line holds postcode and town, which
// the country's city dictionary can confirm; the others are street lines.
#pragma once

#include "vel/validation/address/address_validation_engine.h"

namespace tavex::vel::validation {

// Town line first; the street lines above it read upwards.
class DEAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

// Town line last, with a province line below it in a three-line address.
class ESAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

// Town line last, or above a line "FRANCE"; a town may carry its department in brackets.
class FRAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

}  // namespace tavex::vel::validation
