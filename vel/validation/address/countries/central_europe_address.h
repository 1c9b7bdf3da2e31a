// The parsers of Czech, Slovak, Croatian, Slovenian, Italian, Romanian and Bulgarian addresses,
// which read the first three lines at fixed places and are never reported valid.
#pragma once

#include "vel/validation/address/address_validation_engine.h"

namespace tavex::vel::validation {

// Town, and after its last comma the part of the town, then the street.
class CZAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

// Town, then the street.
class SKAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

class HRAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

class SIAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

// Street and town on one line, cut after the last house number.
class ITAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

class ROAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

// The street begins with the locality, whose abbreviation ends in a point.
class BGAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);
};

}  // namespace tavex::vel::validation
