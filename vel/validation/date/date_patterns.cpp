// The date engine's pattern, and the configuration texts of the engines that it nests.

#include "vel/configuration/configuration_writer.h"
#include "vel/validation/date/date_validation_engine.h"

namespace tavex::vel::validation {
namespace {

using configuration::ConfigurationWriter;

// The pattern that matches `text` literally.
std::wstring literalPattern(std::wstring_view text) {
  constexpr std::wstring_view kSpecialCharacters = L"\\^$.|?*+()[]{}";
  std::wstring pattern;
  for (wchar_t character : text) {
    // Escaped so that a dot, as a separator or within a replacement, matches only a dot.
    if (kSpecialCharacters.find(character) != std::wstring_view::npos) pattern += L'\\';
    pattern += character;
  }
  return pattern;
}

}  // namespace

// A null separator gives an empty pattern, so the parts adjoin. When bad separators are to be
// fixed, any single character passes the format check and fixSeparators writes the right one
// later; otherwise a dot becomes "\." and matches only itself.
std::wstring DateValidationEngine::getRegexSeparator() const {
  const wchar_t separator = layout().separator();
  if (!separator) return L"";
  return fixBadSeparators_ ? L"." : literalPattern({&separator, 1});
}

std::wstring DateValidationEngine::getRegex() const {
  // isTrailingOK_ drops the start anchor but keeps the end one, so the date must still close the
  // value.
  return (isTrailingOK_ ? L"" : L"^") +
         layout().regex(getRegexSeparator(), monthRegex_, doubleMonthRegex_) + L"$";
}

std::wstring DateValidationEngine::getRegexEngineConfigXml(bool consistencyCheck) const {
  Texts patterns = {getRegex()};
  // That pass checks every field afresh, also those that the alternatives have just replaced.
  if (consistencyCheck) {
    // Anchored at both ends, so a replacement passes only as the whole value, not as part of a
    // longer one.
    for (const std::wstring& text : replacements_)
      patterns.push_back(L"^" + literalPattern(text) + L"$");
  }
  // The replacement list gets one entry for each pattern, so it grows with the patterns added
  // above.
  return ConfigurationWriter(L"Regex Validation")
      .beginSection(REGEX_VALIDATION_ENGINE_NAME)
      .string(L"EngineType", RegexValidationEngine::REGEX_VALIDATION_ENGINE_TYPE)
      .flag(L"IsConsistencyCheck", consistencyCheck)
      .list(L"InLabels", inLabels_)
      .list(L"OutLabels", outLabels_)
      .flag(L"CanValidate", canValidate_)
      .list(L"Regexes", patterns)
      .list(L"Replacements", Texts(patterns.size()))
      .flag(L"Debug", debug_)
      .string(L"DebugFile", debug_ ? debugFile_ : L"")
      .text();
}

// Input and output labels are the same, so a match is written over the field that it was found in.
// The alternatives and the month lookup share this text; they differ in their lists and in the
// threshold, "1.0" or "0.7" for alternatives and "0.0" for months.
std::wstring DateValidationEngine::getListEngineConfigXml(const Labels& labels,
                                                          const Texts& matchValues,
                                                          const Texts& outputValues,
                                                          const std::wstring& charMatchThreshold,
                                                          bool consistencyCheck) const {
  return ConfigurationWriter(L"Known Values Validation")
      .beginSection(LIST_VALIDATION_ENGINE_NAME)
      .string(L"EngineType", ListValidationEngine::LIST_VALIDATION_ENGINE_TYPE)
      .flag(L"IsConsistencyCheck", consistencyCheck)
      .list(L"InLabels", labels)
      .list(L"OutLabels", labels)
      .flag(L"CanValidate", true)
      .flag(L"IsCaseSensitive", false)
      .flag(L"AllowTrailingMatch", false)
      .parameter(L"CharMatchThreshold", L"float", charMatchThreshold)
      .list(L"MatchValues", matchValues)
      .list(L"OutputValues", outputValues)
      .flag(L"AddFieldIfMissing", false)
      .flag(L"Debug", debug_)
      .string(L"DebugFile", debug_ ? debugFile_ : L"")
      .text();
}

}  // namespace tavex::vel::validation
