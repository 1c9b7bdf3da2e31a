// The parser of Mexican addresses. It reads from the end: country, state and postcode are cut
// off in whatever order they stand, then the city is resolved with the city dictionary "MX", and
// what is left becomes the street lines.
#pragma once

#include <string>
#include <vector>

#include "vel/validation/address/address_validation_engine.h"
#include "vel/validation/address/combined_text.h"

namespace tavex::vel::validation {

class MXAddressValidationEngine {
 public:
  MXAddressValidationEngine();

  // Valid exactly when the city dictionary confirmed city, postcode and state.
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);

 private:
  // What one call works on. Provenance lines count the filled lines.
  struct Texts {
    CombinedText remaining;
    CombinedText country;
    CombinedText state;
    CombinedText postcode;
    CombinedText city;
    std::vector<CombinedText> tokens;
  };

  void readState(const ValidationAddress& address);
  void peelEnd(Texts& texts);
  bool takeStateAtEnd(Texts& texts);
  bool takeFuzzyState(Texts& texts) const;
  void takeInnerPostcode(Texts& texts) const;

  bool resolveWithDictionary(Texts& texts, const Fast& dictionary, ValidationAddress& address);
  bool tryCandidates(Texts& texts, size_t firstLength, const std::wstring& state,
                     const Fast& dictionary, ValidationAddress& address, int& bestErrors);
  void resolveByPosition(Texts& texts, ValidationAddress& address) const;
  void setStreetLines(const Texts& texts, ValidationAddress& address) const;

  bool lookupInDatabase(const std::wstring& query, const Fast& dictionary, int maxErrors,
                        const CombinedText& city, const CombinedText& postcode,
                        const CombinedText& state, ValidationAddress& address,
                        int* bestErrors) const;
  // The input line from which a character of the combined text came.
  const Field& lineOf(const ValidationAddress& address, int filledLine) const;
  std::wstring stateValue(const std::wstring& fromText) const;

  std::vector<int> filledLines_;  // The record's line of each filled line.
  bool stateGiven_ = false;
  std::wstring givenState_;
  std::wstring expandedState_;
  size_t stateWordCount_ = 0;
  std::wstring foundAbbreviation_;
};

}  // namespace tavex::vel::validation
