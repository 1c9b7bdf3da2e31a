// The parser of British addresses: town and postcode are cut off the end of the joined lines, the
// town corrected through the city dictionary "GB"; the rest is the street. Never reported valid.
#pragma once

#include "vel/validation/address/address_validation_engine.h"

namespace tavex::vel::validation {

class GBAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

// Line breaks become blanks, and commas, points, blanks and line ends go from both ends.
void replaceNewlineAndComma(Field& field);

}  // namespace tavex::vel::validation
