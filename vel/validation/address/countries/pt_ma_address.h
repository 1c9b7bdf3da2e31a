// The parsers of Portuguese and Moroccan addresses, which are never reported valid.
#pragma once

#include "vel/validation/address/address_validation_engine.h"

namespace tavex::vel::validation {

// The last filled line holds postcode and town, the lines above are the street.
class PTAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

// Line 0 is the street and line 1 the town, both without the debris at their ends.
class MAAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
  // The city dictionary "MA", which the parser does not consult.
  static const Fast* getCityDatabase(AddressValidationEngine* engine);

 private:
  bool handleOneLineAddress(ValidationAddress& address) const;
  bool handleTwoLineAddress(ValidationAddress& address) const;
};

}  // namespace tavex::vel::validation
