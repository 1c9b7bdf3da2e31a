// Checks dates against a configured format, repairs misread ones and rewrites them as ISO 8601.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "vel/validation/date/date_layout.h"
#include "vel/validation/date/month_conventions.h"
#include "vel/validation/date/nested_engine.h"
#include "vel/validation/engines/list_validation_engine.h"
#include "vel/validation/engines/regex_validation_engine.h"
#include "vel/validation/validation_engine.h"

namespace tavex::vel::validation {

// A run replaces the accepted non-dates (".Alternatives"), then checks the values against the
// pattern of ".Format", with the month names of the document's "CountryShort".
//
// Without ".FixBadSeparators" that check is the verdict, and only a valid run is rewritten. With
// it, wrong separators are mended and count as valid; any other value is rebuilt from its letters
// and digits at a lower confidence, or emptied, and counts as invalid.
//
// The result is year-month-day, with "XX" for a part that the format lacks. The consistency pass
// only checks.
class DateValidationEngine : public ValidationEngine {
 public:
  static constexpr wchar_t DATE_VALIDATION_ENGINE_TYPE[] = L"DateValidationEngine";
  static constexpr wchar_t REGEX_VALIDATION_ENGINE_NAME[] = L"RegexValidationEngine1";
  static constexpr wchar_t LIST_VALIDATION_ENGINE_NAME[] = L"ListValidationEngine1";

  // The parts of the format's pattern. Any day passes in any month; four-digit years run from
  // 1930 to 2099.
  static constexpr wchar_t REGEX_SNIPPET_MM[] = L"((0[1-9])|(1[012]))";
  static constexpr wchar_t REGEX_SNIPPET_DD[] = L"((0[1-9])|([12][0-9])|(3[01]))";
  static constexpr wchar_t REGEX_SNIPPET_YY[] = L"([0-9][0-9])";
  static constexpr wchar_t REGEX_SNIPPET_YYYY[] = L"((19[3-9][0-9])|(20[0-9][0-9]))";

  // A run always rewrites what it accepts as ISO 8601, and rebuilds what the repairs cannot mend.
  static constexpr bool IS_ENFORCE_ISO_8601 = true;
  static constexpr bool IS_ENFORCE_EXPECTED_FORMAT = true;

  // The digit that a misread letter or digit most likely was, for one kind of position.
  using Substitutions = std::map<wchar_t, wchar_t>;

  DateValidationEngine() : ValidationEngine(DATE_VALIDATION_ENGINE_TYPE) {
    initializeSubstitutions();
  }

  void initialize(const Configuration& configuration, const std::wstring& section) override;

  // What a value of the configured format looks like. All throw "Bad date format" before
  // `initialize` has succeeded.

  // The length of a value, with or without its separators and comma.
  int getExpectedFieldLength(bool withSeparators) const;
  // The places of the separators in a value, -1 where there is none.
  std::pair<int, int> getExpectedSeparatorPositions() const;
  // The role of a place in a value; Separator past its end.
  CharMeaning getCharMeaning(size_t position, bool withSeparators) const;
  // The letters and digits of `value`.
  std::wstring getStrippedValue(const std::wstring& value) const;

  // Each maps the 62 ASCII letters and digits to a digit that can stand in its kind of position.
  static Substitutions getSubstitutions_DD1();
  static Substitutions getSubstitutions_AnyDigit();
  static Substitutions getSubstitutions_MM1();
  static Substitutions getSubstitutions_YYYY1();
  static Substitutions getSubstitutions_YYYY2();

 private:
  class SavedInputs;
  using Texts = std::vector<std::wstring>;

  void readAlternatives(const EngineSection& keys);
  // Throws before `initialize` has succeeded.
  const DateLayout& layout() const;

  // The stages of a run.
  void run(Document& document, bool consistencyCheck) override;
  void handleAlternatives(Document& document, bool consistencyCheck, SavedInputs& replacedInputs);
  void handleSpecialAbbreviations(Document& document) const;
  void initializeMonthConventions(const Document& document);
  void initializeSubstitutions();
  void validateNativeFormat(Document& document, bool consistencyCheck);
  void repairOutputs(Document& document);
  void rewriteOutputs(Document& document);
  bool isAlternativeReplacement(const std::wstring& value) const;
  bool isAlreadyRewritten(const std::wstring& value) const;

  // The repairs of one value (date_repairs.cpp). Those that return false leave the field alone.
  std::wstring getPaddedValue(const std::wstring& value) const;
  void widenShortMonthName(Field& field) const;
  bool fixSeparators(Field& field) const;
  bool forceExpectedFormat(Field& field) const;
  bool forceIso8610Format(Field& field);
  std::wstring lookUpMonth(const std::wstring& monthName);

  // The configuration of the nested engines (date_patterns.cpp).
  std::wstring getRegexSeparator() const;
  std::wstring getRegex() const;
  std::wstring getRegexEngineConfigXml(bool consistencyCheck) const;
  // For a list engine that checks the fields of `labels` in place.
  std::wstring getListEngineConfigXml(const Labels& labels, const Texts& matchValues,
                                      const Texts& outputValues,
                                      const std::wstring& charMatchThreshold,
                                      bool consistencyCheck) const;

  std::optional<DateLayout> layout_;
  bool isTrailingOK_ = false;  // Other text may precede the date.
  bool fixBadSeparators_ = false;
  bool isAlternativeExactMatch_ = false;
  Texts alternatives_;
  Texts replacements_;  // One per alternative; none is empty.

  // Of the document of the current run.
  const MonthConventions* months_ = nullptr;
  std::vector<std::wstring> monthNames_;  // Lower case, January first.
  std::wstring monthRegex_;               // One month name.
  std::wstring doubleMonthRegex_;         // Two, joined by one character.

  // By CharMeaning.
  std::array<Substitutions, kCharMeaningCount> substitutions_;
  NestedEngine<ListValidationEngine> alternativesEngine_{LIST_VALIDATION_ENGINE_NAME};
  NestedEngine<ListValidationEngine> monthEngine_{LIST_VALIDATION_ENGINE_NAME};
  NestedEngine<RegexValidationEngine> formatEngine_{REGEX_VALIDATION_ENGINE_NAME};
};

}  // namespace tavex::vel::validation
