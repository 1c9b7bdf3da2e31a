// The record that carries one address from the address engine to a country parser and back.
#pragma once

#include <cstddef>
#include <vector>

#include "vel/document/field.h"

namespace tavex::vel::validation {

using document::Field;

// A member whose id is -1 was not found, and is not written back. A member copied from an input
// line keeps that line's id, page and rectangle.
struct ValidationAddress {
  // The input lines, by the position of their label in ".InLabels"; absent lines are default
  // fields.
  static constexpr size_t kLineCount = 7;

  std::vector<Field> lines;

  // Outputs; `State` may also come in from the document.
  Field Address;
  Field AddressLine1;
  Field AddressLine2;
  Field AddressLine3;
  Field AddressLine4;
  Field AddressLine5;
  Field City;
  Field State;
  Field Zip;
  // Inputs only.
  Field Country;
  Field CountryShort;
};

}  // namespace tavex::vel::validation
