// Checks values against a list of regular expressions and cuts or rewrites them to the match.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "vel/validation/engines/pattern.h"
#include "vel/validation/validation_engine.h"

namespace tavex::vel::validation {

// The first of ".Regexes" that occurs in a value decides. The value becomes the matched text, run
// through the pattern's entry of ".Replacements" unless that is empty. Where the output label
// differs from the input label, every run adds a field and checks that one.
class RegexValidationEngine : public ValidationEngine {
 public:
  static constexpr wchar_t REGEX_VALIDATION_ENGINE_TYPE[] = L"RegexValidationEngine";

  RegexValidationEngine() : ValidationEngine(REGEX_VALIDATION_ENGINE_TYPE) {}

  void initialize(const Configuration& configuration, const std::wstring& section) override;

  // False, leaving the field as it is, when no pattern occurs. A malformed pattern throws when it
  // is first needed.
  bool validateField(Field& field);

 private:
  void run(Document& document, bool consistencyCheck) override;

  std::vector<std::wstring> regexes_;
  std::vector<std::wstring> replacements_;
  // By text, and kept across `initialize`: the date engine comes back to the same few patterns.
  std::map<std::wstring, Pattern> compiled_;
};

}  // namespace tavex::vel::validation
