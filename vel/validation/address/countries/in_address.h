// The parser of Indian addresses: PIN code, state and city are taken from the end of the joined
// lines; the city dictionary "IN" can confirm them.
#pragma once

#include <map>
#include <set>
#include <string>

#include "vel/validation/address/address_validation_engine.h"
#include "vel/validation/address/combined_text.h"

namespace tavex::vel::validation {

extern const std::set<std::wstring> INDIAN_STATE_NAMES;
extern const std::map<std::wstring, std::wstring> INDIAN_STATE_ALIASES;

class INAddressValidationEngine {
 public:
  // Valid exactly when the dictionary confirmed city, state and PIN code.
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);

 private:
  // The joined lines and what is cut from their end, each with its provenance.
  struct Parts {
    CombinedText joined;
    bool isLowerCase = false;
    std::vector<CombinedText> tokens;
    CombinedText pin;
    CombinedText state;
    std::wstring stateValue;  // The state's text, or the state of the PIN code.
    CombinedText city;
  };

  void findState(Parts& parts) const;
  bool confirmCity(Parts& parts, const Fast& dictionary, ValidationAddress& address) const;
  void placeCity(Parts& parts, ValidationAddress& address) const;
  void setStreetLines(const Parts& parts, bool isAadhaar, ValidationAddress& address) const;
  // The input line of a text's first character.
  const Field& lineOf(const CombinedText& text) const;
  // Of the state, or else of the PIN code.
  const CombinedText& stateSource(const Parts& parts) const;
  CombinedText textBefore(const Parts& parts, const CombinedText& part) const;

  std::vector<const Field*> sources_;  // The filled lines.
};

// Upper-cases every character but white space, in place.
void capitalize(std::wstring& text);

// The state or territory of a PIN code, by its first three or two digits; empty when unlisted.
std::wstring stateFromZip(const std::wstring& zip);

}  // namespace tavex::vel::validation
