// The parser of Argentine addresses. The city of Buenos Aires, however it is spelt, becomes one
// token; other cities come from the city dictionary "AR" or from the last separators of the text.
#pragma once

#include <vector>

#include "vel/validation/address/address_validation_engine.h"
#include "vel/validation/address/combined_text.h"

namespace tavex::vel::validation {

class ARAddressValidationEngine {
 public:
  // Valid when the city is Buenos Aires, named once, or the dictionary confirmed it.
  bool validateAddress(ValidationAddress& address, AddressValidationEngine* engine);

 private:
  bool placeBuenosAires(int spellings, const std::vector<CombinedText>& tokens,
                        ValidationAddress& address, CombinedText& city) const;
  bool lookUpCity(const Fast& dictionary, const std::vector<CombinedText>& tokens,
                  ValidationAddress& address, CombinedText& city) const;
  void placeByPosition(CombinedText& remaining, size_t lineCount, ValidationAddress& address) const;
  const Field& lineOf(const ValidationAddress& address, int filledLine) const;

  std::vector<int> filledLines_;
};

}  // namespace tavex::vel::validation
