// The parser's check digits, and the repairs that they allow.

#include <algorithm>

#include "vel/mrz/generic_mrz_parser.h"
#include "vel/mrz/standard_size.h"

namespace tavex::vel::mrz {
namespace {

using document::Document;
using document::Field;
using Layout = MRZParserConfiguration;

// A card's longer number continues in its optional data.
constexpr size_t kNumberFieldLength = 9;

// A missing digit counts as 0.
bool digitHolds(const std::wstring& text, const std::wstring& digit) {
  return MRZParserCommon::CheckDigit(text) ==
         MRZParserCommon::LookupDigitValue(digit.empty() ? L'0' : digit.front());
}

}  // namespace

// Judges nothing, but repairs the digits that the checks cover. The field before a check digit is
// taken to be the one it covers, so in the layout a check digit must directly follow its field and
// cannot come first in a line.
void GenericMRZParser::checkSumValidation() {
  const Layout::MRZTextFields& layout = parserConfiguration.textFields;
  for (FieldLocation digit : layout.checkSumLocations) repairDigits({digit.line, digit.field - 1});
  for (const auto& components : layout.compositeCheckSumComponents) {
    for (FieldLocation component : components) repairDigits(component);
  }
}

void GenericMRZParser::repairDigits(FieldLocation at) {
  const std::wstring& type = parserConfiguration.textFields.fieldTypes[at];
  // Fields of other types may really hold letters, so they are left as read.
  if (type != Layout::FIELD_TYPE_DIGITS && type != Layout::FIELD_TYPE_DATE) return;

  const FieldSpan position = parserConfiguration.textFields.fieldPositions[at];
  const std::wstring text = getFieldString(at);
  // An open-ended, floating or missing field gives no text here, and one cut short by the end of
  // the line is left alone.
  if (text.empty() || std::ssize(text) < position.length) return;
  // The fields behind this one stay in place only as long as the correction keeps the text's
  // length.
  mrzLines[at.line].replace(position.start, text.size(),
                            MRZParserCommon::correctDigitsOCRError(text));
}

bool GenericMRZParser::hasCheckDigit(FieldLocation at) const {
  return std::ranges::count(parserConfiguration.textFields.checkSumLocations,
                            FieldLocation{at.line, at.field + 1}) > 0;
}

bool GenericMRZParser::validateChecksum(FieldLocation at) const {
  // Both texts come from `mrzLines`, fillers included, and not from `fieldValues`, where fillers
  // may have become blanks.
  return hasCheckDigit(at) &&
         digitHolds(getFieldString(at), getFieldString({at.line, at.field + 1}));
}

std::wstring GenericMRZParser::compositeText(size_t composite, const Document& document,
                                             bool zerosForOs) const {
  const Layout& layout = parserConfiguration;
  std::wstring text;
  const Field* number = nullptr;
  for (FieldLocation at : layout.textFields.compositeCheckSumComponents[composite]) {
    const std::wstring& name = layout.textFields.fieldNames[at];
    const bool isOptionalData = name == kOptionalData1 || name == kOptionalData2;
    text += zerosForOs && isOptionalData ? withZerosForOs(getFieldString(at)) : getFieldString(at);
    if (name == kIdNumber) number = document.findField(kIdNumber);
  }

  // The document holds a long number with the repairs that its own check digit allowed.
  const bool isCard =
      layout.numberLines == kTd1LineCount && layout.numberCharacters == kTd1LineLength;
  if (isCard && number != nullptr && number->getValue().size() > kNumberFieldLength) {
    // The overwrite starts at position 0, so the number must be the composite's first component. A
    // number of up to nine characters is not replaced and counts as it stands in the zone.
    text.replace(0, number->getValue().size(), number->getValue());
  }
  return text;
}

GenericMRZParser::CompositeVerdict GenericMRZParser::judgeComposite(
    size_t composite, const Document& document) const {
  const std::wstring digit =
      getFieldString(parserConfiguration.textFields.compositeCheckSumLocations[composite]);
  const auto holds = [&](bool zerosForOs) {
    return digitHolds(compositeText(composite, document, zerosForOs), digit);
  };
  // The filler is tested first, since it is no digit to compare with. A digit lost at the end of a
  // short line is empty instead, so it is not waived but counts as 0.
  if (digit.starts_with(kFiller)) return CompositeVerdict::kWaived;
  // The plain reading goes first, so zeros are reported as needed only when the text fails without
  // them.
  if (holds(false)) return CompositeVerdict::kHolds;
  return holds(true) ? CompositeVerdict::kHoldsWithZeros : CompositeVerdict::kFails;
}

void GenericMRZParser::raiseConfidences(size_t composite, Document& document) const {
  const Layout& layout = parserConfiguration;
  const auto& covered = layout.textFields.compositeCheckSumFields[composite];
  for (Field& field : document.getFields()) {
    const auto at = layout.findField(field.getLabel());
    // With the flag set, being known to the layout is enough; otherwise the composite's own list
    // must name the field.
    const bool isVouchedFor = layout.isCompositeChecksumAllFields
                                  ? at.has_value()
                                  : std::ranges::count(covered, field.getLabel()) > 0;
    // A composite that holds by chance, one time in ten, must not overrule a field's own check
    // digit: the field keeps what its own digit, or a repair that this digit bore out, gave it.
    const bool keepsOwnVerdict = at && hasCheckDigit(*at);
    if (isVouchedFor && !keepsOwnVerdict) field.setConfidence(kVerifiedConfidence);
  }
}

bool GenericMRZParser::ownChecksHold(const Document& document) const {
  // Goes by the confidences instead of computing the digits again, so a repair that raised a field
  // counts. Fields that are unknown to the layout or lack a check digit are passed over, and a
  // document without fields passes. Composite checks do not disturb the answer, because
  // `raiseConfidences` leaves fields with their own digit alone.
  return std::ranges::none_of(document.getFields(), [&](const Field& field) {
    const auto at = parserConfiguration.findField(field.getLabel());
    return at && hasCheckDigit(*at) && field.getConfidence() < kVerifiedConfidence;
  });
}

bool GenericMRZParser::validateCompositeChecksum(Document& document) const {
  const size_t count = parserConfiguration.textFields.compositeCheckSumLocations.size();
  for (size_t composite = 0; composite < count; ++composite) {
    const CompositeVerdict verdict = judgeComposite(composite, document);
    // Nothing is rolled back: if the second of two composites fails, the fields raised by the
    // first stay raised.
    if (verdict == CompositeVerdict::kFails) return false;
    raiseConfidences(composite, document);
  }
  // A layout without composite digits has proved nothing, so the answer is false.
  return count > 0;
}

bool GenericMRZParser::needsZerosForOs(const Document& document,
                                       std::wstring_view fieldName) const {
  const auto& composites = parserConfiguration.textFields.compositeCheckSumFields;
  // The composite lists run in parallel: one index stands for the same composite in its fields,
  // its components and its digit's location. Composites that do not cover the named field are not
  // judged.
  for (size_t composite = 0; composite < composites.size(); ++composite) {
    if (std::ranges::count(composites[composite], fieldName) > 0 &&
        judgeComposite(composite, document) == CompositeVerdict::kHoldsWithZeros) {
      return true;
    }
  }
  return false;
}

}  // namespace tavex::vel::mrz
