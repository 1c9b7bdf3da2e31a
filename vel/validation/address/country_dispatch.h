// Picks the parser of an address record's country.
#pragma once

#include "vel/validation/address/validation_address.h"

namespace tavex::vel::validation {

class AddressValidationEngine;

// Fills the record's outputs and gives the parser's verdict.
using CountryParser = bool (*)(ValidationAddress& address, AddressValidationEngine* engine);

// By the exact value of `CountryShort`, alpha-2 or alpha-3; the United States without one, and for
// consular addresses. Null for an unknown code.
CountryParser parserFor(const ValidationAddress& address);

}  // namespace tavex::vel::validation
