// The parsers of Canadian addresses, which are never reported valid, and of Brazilian ones,
// which are left as they came.
#pragma once

#include "vel/validation/address/address_validation_engine.h"

namespace tavex::vel::validation {

// Finds the city, province and postal code line among the filled lines, merging a postal code
// that stands on a line of its own and dropping a noise line below; the lines above it are
// street lines.
class CAAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);

 private:
  void handleCityStateZipLine(const std::wstring& text, ValidationAddress& address,
                              const Field& cityLine, const Field& zipLine);

  AddressValidationEngine* engine_ = nullptr;
};

class BRAddressValidationEngine {
 public:
  bool validateAddress(ValidationAddress&, AddressValidationEngine*) { return false; }
};

}  // namespace tavex::vel::validation
