// The engine's settings, and its run over the lines that a document holds.

#include "vel/validation/mrz/mrz_validation_engine.h"

#include <algorithm>

#include "jnx/utilities/io.h"
#include "vel/document/consolidation/document_consolidator.h"
#include "vel/validation/mrz/long_number.h"

namespace tavex::vel::validation {
namespace {

constexpr size_t kMostLineFields = 3;

// The ids of the fields that hold the lines. A label that is missing or ambiguous gives no line.
std::vector<int> lineFieldsOf(const Document& document) {
  std::vector<int> lineFields;
  for (size_t line = 0; line < kMostLineFields; ++line) {
    const std::vector<int> ids = document.getFields(mrz::lineLabel(line));
    // The ids stay in line order, and a skipped label shortens the list, by which run can tell
    // that lines are missing.
    if (ids.size() == 1) lineFields.push_back(ids.front());
  }
  return lineFields;
}

}  // namespace

void MRZValidationEngine::initialize(const Configuration& configuration,
                                     const std::wstring& section) {
  const EngineSection keys = openSection(configuration, section);
  configuration_ = configuration;
  // validateRegexAndListFields keeps an engine that it has built, so without this one from the
  // former configuration would live on.
  workflows_.reset();
  readLabelPairs(keys, "In labels and Out labels must have equal size");
  canValidate_ = keys.flag(L".CanValidate");
  tryNormalOcr_ = keys.optionalFlag(L".TryNormalOCR");
  suppressBackground_ = keys.optionalFlag(L".SuppressBackground");
  // Cleared first so that a name from an earlier configuration does not remain if the key is
  // absent.
  eqpxFormatName_.clear();
  configuration.tryGetStringValue(section + L".EqpxFormatName", eqpxFormatName_);
  readDebugKeys(keys);

  mrzLocator_.initialize(configuration, section + L".MRZLocator");
  mrzParser_.initialize(configuration, section + L".MRZParser");
  createNationalityMap();
  for (const std::wstring& label : outLabels_) {
    if (!layout().findField(label)) {
      fail(jnx::utilities::Io::toUTF8(label) + " does not exist in FieldNames.");
    }
  }
}

void MRZValidationEngine::validate(Document& document, bool consistencyCheck) {
  run(document, consistencyCheck);
}

// Repairs the lines and writes them back into their fields, then normalizes the parsed zone and
// merges it in. The zone is parsed from the lines as read; the repairs go into the local copy
// only, so the parser's spans and lines still belong together when handleNameFields uses them.
// With no line field at all isCompositeDigitValid_ keeps its value; with too few it becomes false.
// Unlike the run over an image, this one applies no workflows and no nationality names.
void MRZValidationEngine::run(Document& document, bool) {
  isValid_ = false;
  const std::vector<int> lineFields = lineFieldsOf(document);
  if (lineFields.empty()) return;
  isCompositeDigitValid_ = false;
  if (std::ssize(lineFields) < layout().numberLines) return;

  Lines lines;
  for (int id : lineFields) lines.push_back(document.getField(id).getValue());
  Document zone;
  isCompositeDigitValid_ = getDocumentAndValidateChecksum(zone, lines);

  replaceOwith0(zone, mrz::kOptionalData2, lines);
  replaceOwith0(zone, mrz::kOptionalData1, lines);
  // Comes after the optional data, since a long number runs on into it and its own repaired text
  // has to prevail. It also needs the fillers that removeChevrons takes out later.
  writeNumberBack(zone, lines);
  for (size_t i = 0; i < lines.size(); ++i) document.getField(lineFields[i]).setValue(lines[i]);
  log(L"isCompositeDigitValid:", isCompositeDigitValid_ ? L"1" : L"0");

  convertDateFormats(zone);
  handleNameFields(zone);
  removeChevrons(zone);
  merge(zone, document);

  // The line fields are part of the document here, so their confidence counts too.
  isValid_ = isCompositeDigitValid_ && areAllFieldsVerified(document);
  log(L"m_isValid:", isValid_ ? L"1" : L"0");
}

// Optional data may hold true letters, so an "O" goes only when the check digit calls for it.
void MRZValidationEngine::replaceOwith0(const Document& zone, const std::wstring& fieldName,
                                        Lines& lines) const {
  const auto at = traceToField(fieldName);
  if (!at) return;
  log(L"found", fieldName);

  const auto [start, length] = mrzParser_.fieldSpans[*at];
  std::wstring segment = lines[at->line].substr(start, length);
  std::ranges::replace(segment, L'o', L'0');  // No zone has small letters.
  if (mrzParser_.needsZerosForOs(zone, fieldName)) segment = mrz::withZerosForOs(segment);
  lines[at->line].replace(start, length, segment);
  log(segment);
  log(L"upatedvalue");
}

void MRZValidationEngine::writeNumberBack(const Document& zone, Lines& lines) const {
  const auto at = traceToField(mrz::kIdNumber);
  if (!at) return;
  log(L"found IDNumber");

  const Field* number = zone.findField(mrz::kIdNumber);
  const std::optional<LongNumber> longNumber = findLongNumber(lines);
  // A three-line card whose number fits its field keeps that part of the line as it was read.
  if (number == nullptr || (isThreeLineCard(lines) && !longNumber)) return;

  // If "AB1234567<89C5<<" begins at index 5, the number is "AB1234567<89C": 13 characters, nine
  // for the field and a surplus of 4. As many are replaced as are written, so the line keeps its
  // length and the check digit 5 its place.
  const auto [start, length] = mrzParser_.fieldSpans[*at];
  lines[at->line].replace(start, length + (longNumber ? longNumber->surplus : 0),
                          number->getValue());
}

std::optional<mrz::FieldLocation> MRZValidationEngine::traceToField(
    const std::wstring& name) const {
  for (mrz::FieldLocation at : layout().fields()) {
    const std::wstring& visited = layout().textFields.fieldNames[at];
    log(visited);
    if (visited == name) return at;
  }
  return std::nullopt;
}

// Not mergeFields: it would take the caller's document, with its line fields, for the zone's and
// exchange the two.
void MRZValidationEngine::merge(const Document& zone, Document& document) {
  document::DocumentConsolidator::mergeFieldsInto(zone, document, /*take_source_location=*/false,
                                                  /*confirm_matches=*/true);
}

bool MRZValidationEngine::areAllFieldsVerified(const Document& document) {
  const auto isVerified = [](const Field& field) {
    return field.getConfidence() >= mrz::kVerifiedConfidence;
  };
  // all_of holds for an empty range, so a document without fields is ruled out separately.
  return !document.getFields().empty() && std::ranges::all_of(document.getFields(), isVerified);
}

}  // namespace tavex::vel::validation
