// From a zone's lines to its fields, with the repairs that the check digits bear out.

#include <span>
#include <utility>

#include "vel/validation/mrz/long_number.h"
#include "vel/validation/mrz/mrz_validation_engine.h"

namespace tavex::vel::validation {
namespace {

using mrz::kFiller;
using mrz::kUnverifiedConfidence;
using mrz::kVerifiedConfidence;

// In a passport's second line; the check digit follows.
constexpr size_t kPersonalNumberStart = 28;
constexpr size_t kPersonalNumberLength = 14;
// In a long number: behind its nine principal characters and the filler.
constexpr size_t kContinuationStart = 10;

struct Checked {
  std::wstring text;
  float confidence;
};

// A letter or a filler is no check digit here.
bool holds(const std::wstring& text, wchar_t checkDigit) {
  return checkDigit == L'0' + mrz::MRZParserCommon::CheckDigit(text);
}

// The first of the readings that the check digit bears out, or else the first of all.
Checked bestReading(std::span<const std::wstring> readings, wchar_t checkDigit) {
  for (const std::wstring& reading : readings) {
    if (holds(reading, checkDigit)) return {reading, kVerifiedConfidence};
  }
  return {readings.front(), kUnverifiedConfidence};
}

void completeLongNumber(const LongNumber& longNumber, Field& number) {
  std::vector readings = {longNumber.text, mrz::withZerosForOs(longNumber.text)};
  if (std::wstring text = readings.back();
      text.size() > kContinuationStart && text[kContinuationStart] == L'2') {
    text[kContinuationStart] = L'Z';
    readings.push_back(std::move(text));
  }
  const Checked checked = bestReading(readings, longNumber.checkDigit);
  number.setValue(checked.text);
  number.setConfidence(checked.confidence);
}

const wchar_t* documentTypeOf(const std::wstring& classCode) {
  const bool isPermit = classCode.size() == 2 && classCode[1] == L'R';
  switch (classCode.empty() ? kFiller : classCode.front()) {
    case L'A':
    case L'C':
    case L'I':
      return isPermit ? L"Resident Permit" : L"ID";
    case L'D':
      return L"DL";
    case L'P':
      return L"Passport";
    case L'V':
      return isPermit ? L"Resident Permit" : L"Visa";
    default:
      return L"";
  }
}

}  // namespace

bool MRZValidationEngine::getDocumentAndValidateChecksum(Document& zone, const Lines& lines) {
  mrzParser_.mrzLines = lines;
  mrzParser_.parse(lines.size());
  zone = mrzParser_.getDocument(outLabels_);
  addPersonalNumber(zone, lines);
  addDocumentType(zone);

  Field* number = zone.findField(mrz::kIdNumber);
  if (number != nullptr && number->getConfidence() == kUnverifiedConfidence) {
    recheckNumber(*number, lines);
  }
  // What the lines as read vouch for stays raised, whatever the long number's repairs do below.
  mrzParser_.validateCompositeChecksum(zone);
  if (const auto longNumber = findLongNumber(lines); longNumber && number != nullptr) {
    completeLongNumber(*longNumber, *number);
  }

  // A composite holds by chance one time in ten: a field whose own digit still fails outweighs it.
  const bool verdict = mrzParser_.validateCompositeChecksum(zone) && mrzParser_.ownChecksHold(zone);
  zone.addField(0, {}, L"MRZCheckDigitsVerification", verdict ? L"true" : L"false",
                kVerifiedConfidence);
  return verdict;
}

bool MRZValidationEngine::isClassCodeAt(size_t field) const {
  const auto& names = layout().textFields.fieldNames;
  return !names.empty() && field < names.front().size() && names.front()[field] == L"DocClassCode";
}

// The first field of the first line, with which the document's class begins in any layout.
std::wstring MRZValidationEngine::leadingValue() const {
  const auto& values = mrzParser_.fieldValues;
  return values.empty() || values.front().empty() ? std::wstring() : values.front().front();
}

void MRZValidationEngine::addPersonalNumber(Document& zone, const Lines& lines) const {
  if (lines.size() != mrz::kTd2Td3LineCount || lines[1].size() != mrz::kTd3LineLength) return;
  const std::wstring number = lines[1].substr(kPersonalNumberStart, kPersonalNumberLength);
  if (mrz::TrimEnd(number, kFiller).empty() || !isClassCodeAt(0)) return;

  const std::wstring documentClass = leadingValue().substr(0, 1);
  log(L"documentType:", documentClass);
  if (documentClass != L"P") return;

  const wchar_t checkDigit = lines[1][kPersonalNumberStart + kPersonalNumberLength];
  if (checkDigit == kFiller) {
    log(L"Invalid checksum");
  } else if (zone.findField(L"PersonalNumber") == nullptr) {
    const std::wstring readings[] = {number, mrz::withZerosForOs(number)};
    const Checked checked = bestReading(readings, checkDigit);
    zone.addField(0, {}, L"PersonalNumber", checked.text, checked.confidence);
  }
}

void MRZValidationEngine::addDocumentType(Document& zone) const {
  // Behind a field that spans the line, only a driving licence is told.
  const std::wstring classCode = leadingValue();
  if (isClassCodeAt(0) || (isClassCodeAt(1) && classCode.starts_with(L'D'))) {
    zone.addField(0, {}, L"DocumentType", documentTypeOf(classCode), kVerifiedConfidence);
  }
}

void MRZValidationEngine::recheckNumber(Field& number, const Lines& lines) const {
  const auto at = traceToField(L"IDNumberCheckDigit");
  if (!at) {
    number.setConfidence(kVerifiedConfidence);  // Nothing speaks against it.
    return;
  }
  log(L"found IDNumberCheckDigit");

  const auto [start, length] = mrzParser_.fieldSpans[*at];
  if (length == 0) return;
  const wchar_t checkDigit = lines[at->line][start];
  const std::wstring repaired = mrz::withZerosForOs(number.getValue());
  if (checkDigit == kFiller) {
    log(L"Invalid checkdigit");
  } else if (holds(repaired, checkDigit)) {
    number.setValue(repaired);
    number.setConfidence(kVerifiedConfidence);
  }
}

}  // namespace tavex::vel::validation
