// The date engine's rewrites of a single value.

#include <algorithm>
#include <utility>

#include "jnx/utilities/io.h"
#include "jnx/utilities/letters.h"
#include "vel/validation/date/date_validation_engine.h"

namespace tavex::vel::validation {
namespace {

using enum CharMeaning;
using jnx::utilities::Io;

// Two corrections give 0.85 - 0.4 = 0.45; five would give -0.15 and are held at 0.01.
float forcedConfidence(int corrections) {
  constexpr float kWithoutCorrections = 0.85f;
  constexpr float kLossPerCorrection = 0.2f;
  constexpr float kLowest = 0.01f;  // Above 0, at which a date would be emptied.
  return std::max(kLowest,
                  kWithoutCorrections - kLossPerCorrection * static_cast<float>(corrections));
}

// The window runs from 1940 to 2039: "39" becomes "2039" and "40" becomes "1940".
std::wstring withCentury(const std::wstring& shortYear) {
  constexpr int kFirstYearOf1900s = 40;
  return (Io::parseInt(Io::toUTF8(shortYear)) < kFirstYearOf1900s ? L"20" : L"19") + shortYear;
}

constexpr int kNoPosition = -1;

}  // namespace

int DateValidationEngine::getExpectedFieldLength(bool withSeparators) const {
  // Without a separator a written value differs from a stripped one only by the comma of
  // "MMMDDcYYYY", which the repairs keep.
  const auto& meanings = withSeparators ? layout().writtenMeanings() : layout().strippedMeanings();
  return static_cast<int>(meanings.size());
}

// -1 stands for a separator that the layout lacks: MM/DD/YYYY gives {2, 5}, MM/YYYY gives {2, -1},
// and a null separator {-1, -1}.
std::pair<int, int> DateValidationEngine::getExpectedSeparatorPositions() const {
  const std::vector<size_t>& positions = layout().separatorPositions();
  const auto at = [&](size_t i) {
    return i < positions.size() ? static_cast<int>(positions[i]) : kNoPosition;
  };
  return {at(0), at(1)};
}

CharMeaning DateValidationEngine::getCharMeaning(size_t position, bool withSeparators) const {
  const auto& meanings = withSeparators ? layout().writtenMeanings() : layout().strippedMeanings();
  return position < meanings.size() ? meanings[position] : Separator;
}

std::wstring DateValidationEngine::getStrippedValue(const std::wstring& value) const {
  // Called for its exception, which is thrown when no format has been set.
  layout();
  std::wstring stripped = value;
  std::erase_if(stripped, [](wchar_t c) {
    return !jnx::utilities::isDigit(c) && !jnx::utilities::isUpper(c) &&
           !jnx::utilities::isLower(c);
  });
  return stripped;
}

std::wstring DateValidationEngine::getPaddedValue(const std::wstring& value) const {
  log(L"  Padding value [", value, L"]");
  if (!layout().separator()) {
    log(L"    Nothing to do (null separator)");
    return value;
  }
  const std::optional<std::wstring> padded = layout().pad(value);
  if (!padded) {
    log(L"    Failed (not enough separators)");
    return value;
  }
  log(L"    Padded value is [", *padded, L"]");
  return *padded;
}

// Acts only on a value exactly one character short, such as "JA 05, 2020" against the 12 of "JAN
// 05, 2020". The place of the first month letter tells widenShortName where the name starts.
void DateValidationEngine::widenShortMonthName(Field& field) const {
  const std::vector<CharMeaning>& meanings = layout().writtenMeanings();
  if (field.getValue().size() + 1 != meanings.size()) return;
  const size_t position = std::ranges::find(meanings, MonthLetter1) - meanings.begin();
  field.setValue(months_->widenShortName(field.getValue(), position));
}

// True means that the value can stand as it now is; false sends repairOutputs on to
// forceExpectedFormat. Only the layout's separator positions are overwritten, so "01.05-2020"
// becomes "01/05/2020" for MM/DD/YYYY.
bool DateValidationEngine::fixSeparators(Field& field) const {
  log(L"Fixing separators for field [", field.getLabel(), L"] with value [", field.getValue(),
      L"]");
  // The format check, which takes any character for a separator, has raised what it accepted.
  if (field.getConfidence() < kValidatedConfidence) {
    log(L"  Cannot fix separators (bad format)");
    return false;
  }
  if (!layout().separator()) {
    log(L"  Nothing to do (null separator)");
    return true;
  }
  std::wstring value = field.getValue();
  // Guards the indexing below: without the start anchor, the format check can let a longer value
  // through.
  if (value.size() != layout().writtenMeanings().size()) return false;

  for (size_t position : layout().separatorPositions()) {
    value[position] = layout().separator();
  }
  field.setValue(std::move(value));
  markValidated(field);
  log(L"  Separators are fixed");
  return true;
}

// Rebuilds the value from its letters and digits. On false the field is untouched; on true it has
// the written form and, if canValidate_ is set, a confidence that drops with each changed
// character.
bool DateValidationEngine::forceExpectedFormat(Field& field) const {
  log(L"Forcing expected format for field [", field.getLabel(), L"] with value [", field.getValue(),
      L"]");
  // Padding comes before stripping, since only the separators show which part is short: "1/5/2020"
  // pads to "01/05/2020" and strips to 8 digits, but stripped first it would be "152020" and fail
  // the length check.
  std::wstring stripped =
      layout().joinMonthNames(getStrippedValue(getPaddedValue(field.getValue())));
  log(L"  Stripped value is [", stripped, L"]");
  if (std::ssize(stripped) != getExpectedFieldLength(false)) return false;

  int corrections = layout().has(DatePart::kDayAndComma) ? 1 : 0;  // The comma is put back.
  for (size_t i = 0; i < stripped.size(); ++i) {
    const Substitutions& substitutions =
        substitutions_[static_cast<size_t>(getCharMeaning(i, false))];
    const auto substitution = substitutions.find(stripped[i]);
    if (substitution == substitutions.end()) continue;
    // An entry that maps a character to itself is not counted as a correction.
    corrections += substitution->second != stripped[i];
    stripped[i] = substitution->second;
  }
  log(L"  Replaced value is [", stripped, L"]");

  field.setValue(layout().punctuate(stripped));
  const float confidence = canValidate_ ? forcedConfidence(corrections) : 0;
  if (canValidate_) field.setConfidence(confidence);
  log(L"  Format is forced");
  log(L"  Format is forced to [", field.getValue(), L"] at confidence [",
      Io::format(confidence, L"%g"), L"]");
  return true;
}

// Reads the parts by their roles, so the value must already be in written form. For MMDDYY with
// slashes "01/05/40" becomes "1940-01-05"; a day or month that the format lacks becomes XX, as in
// "2020-XX-XX" for YYYY.
bool DateValidationEngine::forceIso8610Format(Field& field) {
  const std::wstring& value = field.getValue();
  log(L"Forcing ISO 8601 format for field [", field.getLabel(), L"] with value [", value, L"]");
  if (value.size() != layout().writtenMeanings().size()) return false;

  std::wstring day = layout().read(value, Day1, Day2);
  if (day.empty()) day = L"XX";

  std::wstring month = layout().read(value, Month1, Month2);
  if (month.empty()) month = lookUpMonth(layout().read(value, MonthLetter1, MonthLetter3));

  std::wstring year = layout().read(value, Year1, Year4);
  if (year.empty()) year = withCentury(layout().read(value, ShortYear1, ShortYear2));

  field.setValue(year + L"-" + month + L"-" + day);
  return true;
}

// The two digits of the month whose name is nearest, or "XX" without a name.
std::wstring DateValidationEngine::lookUpMonth(const std::wstring& monthName) {
  if (monthName.empty()) return L"XX";

  constexpr wchar_t kLabel[] = L"MMM";
  const Texts& names = monthNames_;
  // The list engine validates documents, so the name gets a throwaway one. Its label is both input
  // and output, so the matched name is read back from the same field.
  Document scratch;
  const Field& name = scratch.addField(kNoPage, {}, kLabel, jnx::utilities::toLower(monthName), 0);
  monthEngine_.configured(getListEngineConfigXml({kLabel}, names, names, L"0.0", false), debug_)
      .validate(scratch, false);

  // The place in the names, counted from 1, is the month's number, so the first name gives "01". A
  // value that is not among them yields one more than their count, hence "XX".
  const auto number = std::ranges::find(names, name.getValue()) - names.begin() + 1;
  if (number > std::ssize(names)) return L"XX";
  return (number < 10 ? L"0" : L"") + std::to_wstring(number);
}

}  // namespace tavex::vel::validation
