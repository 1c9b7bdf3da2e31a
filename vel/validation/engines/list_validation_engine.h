// Checks values against a list of known ones and rewrites each to its entry's output value.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vel/validation/validation_engine.h"

namespace tavex::vel::validation {

// A value matches an entry that it equals, else one with which it ends (".AllowTrailingMatch"),
// else the closest by edit distance if that scores ".CharMatchThreshold". Earlier entries win ties.
class ListValidationEngine : public ValidationEngine {
 public:
  static constexpr wchar_t LIST_VALIDATION_ENGINE_TYPE[] = L"ListValidationEngine";

  ListValidationEngine() : ValidationEngine(LIST_VALIDATION_ENGINE_TYPE) {}

  void initialize(const Configuration& configuration, const std::wstring& section) override;

  // False, leaving the field as it is, when no entry matches.
  bool validateField(Field& field) const;

  // The number of insertions, deletions and substitutions of characters that turn `a` into `b`.
  static uint32_t levenshtein_distance(const std::wstring& a, const std::wstring& b);

 private:
  struct MatchPair {
    std::wstring matchValue;  // In lower case unless matching is case-sensitive.
    std::wstring outputValue;
  };

  void run(Document& document, bool consistencyCheck) override;
  void readMatchPairs(const EngineSection& keys);
  void writeDefaultOutput(Document& document, const std::wstring& outLabel) const;
  std::wstring comparable(const std::wstring& text) const;
  const MatchPair* findMatch(const std::wstring& value) const;
  const MatchPair* findClosest(const std::wstring& value) const;

  bool allowTrailingMatch_ = false;
  float charMatchThreshold_ = 1;
  bool isCaseSensitive_ = true;
  std::vector<MatchPair> matchPairs_;
  bool addFieldIfMissing_ = false;
};

}  // namespace tavex::vel::validation
