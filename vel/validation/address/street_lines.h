// Spreads street lines over a record's AddressLine1 to AddressLine5 and joins them into Address.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "vel/validation/address/validation_address.h"

namespace tavex::vel::validation {

// A street line's text and the input line that it came from.
struct StreetLine {
  const Field* line;
  std::wstring text;
};

inline constexpr size_t kStreetLineCount = 5;

// AddressLine1 onwards are copies of the lines with their texts; of more than five, the fifth
// takes the last. Address is a copy of the first with all the texts joined by `separator` and the
// union of all the rectangles. The first line and Address get `firstConfidence`, the others
// `restConfidence`; without one a copy keeps its line's. No lines, no street.
void setStreetLines(ValidationAddress& address, std::span<const StreetLine> lines,
                    std::optional<float> firstConfidence, std::optional<float> restConfidence,
                    const std::wstring& separator = L" ");

// All at one confidence.
inline void setStreetLines(ValidationAddress& address, std::span<const StreetLine> lines,
                           std::optional<float> confidence) {
  setStreetLines(address, lines, confidence, confidence);
}

}  // namespace tavex::vel::validation
