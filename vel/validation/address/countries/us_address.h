// The parser of United States addresses, the engine's default: a street line, an optional second
// street line, and a city, state and ZIP line, told apart by the number of lines and by the city
// dictionary of the state.
#pragma once

#include <array>
#include <string>

#include "vel/validation/address/address_validation_engine.h"
#include "vel/validation/engines/pattern.h"

namespace tavex::vel::validation {

// Compiled once per process and only read after that.
struct USPatterns {
  // The pattern texts, in the order of the members below.
  static const std::array<const wchar_t*, 11> kTexts;

  static const USPatterns& get();

  Pattern trailingJunk;  // Replaced by nothing.
  Pattern zip;           // "$1" drops the extension.
  Pattern dictionaryEntry;
  Pattern cityStateZip;
  Pattern looseCityStateZip;
  Pattern ordinal;
  Pattern directionWord;
  Pattern nonAlphanumeric;
  Pattern streetDesignator;
  Pattern unit;
  Pattern directionAbbreviation;
};

class USAddressValidationEngine {
 public:
  // The verdict: one, two and four lines by the city line's split, three only through a
  // designator or unit line.
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);

 private:
  void inferState(ValidationAddress& address) const;
  bool inferStateFromLine(ValidationAddress& address, int line) const;
  std::wstring inferStateFromString(const std::wstring& text) const;

  bool handleFourLineAddress(ValidationAddress& address);
  bool handleThreeLineAddress(ValidationAddress& address);
  bool handleTwoLineAddress(ValidationAddress& address);
  bool handleOneLineAddress(ValidationAddress& address);

  // City, state and ZIP line.
  bool handleCityStateZipLine(const std::wstring& text, ValidationAddress& address, int cityLine,
                              int stateLine, int zipLine);
  bool isThisCityStateZip(const std::wstring& text, const std::string& stateName);

  // Street lines.
  void handleAddressLine1(const std::wstring& text, ValidationAddress& address, int line) const;
  void improveStreetAddress(ValidationAddress& address) const;

  const USPatterns& patterns_ = USPatterns::get();
  AddressValidationEngine* engine_ = nullptr;
  const Fast* cityDb_ = nullptr;  // Found by isThisCityStateZip, for the rest of the call.
};

}  // namespace tavex::vel::validation
