// From the way a zone writes dates, names and countries to the way a document holds them.

#include <algorithm>

#include "vel/configuration/configuration_writer.h"
#include "vel/mrz/countries.h"
#include "vel/validation/mrz/mrz_validation_engine.h"

namespace tavex::vel::validation {
namespace {

using Layout = mrz::MRZParserConfiguration;

constexpr wchar_t kUnknownDate[] = L"<<<<<<";
constexpr wchar_t kNoExpiry[] = L"999999";

// Whether the converted date still says what the zone's YYMMDD does.
bool isSameDate(const std::wstring& read, std::wstring converted) {
  if (read == kUnknownDate || read == kNoExpiry) return true;
  constexpr size_t kCenturyDigits = 2;
  std::erase(converted, L'-');
  return converted.size() > kCenturyDigits && converted.substr(kCenturyDigits) == read;
}

}  // namespace

std::vector<MRZValidationEngine::TypedField> MRZValidationEngine::getLabels(
    Document& zone, const wchar_t* fieldType) const {
  std::vector<TypedField> typed;
  for (mrz::FieldLocation at : layout().fieldsOfType(fieldType)) {
    for (int id : zone.getFields(layout().textFields.fieldNames[at])) {
      typed.push_back({&zone.getField(id), at});
    }
  }
  return typed;
}

void MRZValidationEngine::convertDateFormats(Document& zone) {
  const std::vector<TypedField> dates = getLabels(zone, Layout::FIELD_TYPE_DATE);
  Labels labels;
  for (const TypedField& date : dates) labels.push_back(date.field->getLabel());
  const std::vector<Field> originals = prepareDateFieldsForValidation(dates);

  const size_t fieldCount = zone.getFields().size();
  dateEngine_.configured(getDateEngineConfigXml(labels), debug_).validate(zone, false);
  if (zone.getFields().size() != fieldCount) return;

  // A check digit vouches for the digits as read, not for what has been made of others.
  for (const Field& original : originals) {
    Field& date = zone.getField(original.getId());
    date.setConfidence(isSameDate(original.getValue(), date.getValue())
                           ? original.getConfidence()
                           : std::min(original.getConfidence(), mrz::kUnverifiedConfidence));
  }
}

// The date engine passes over fields that are sure already, and reads no unknown date.
std::vector<Field> MRZValidationEngine::prepareDateFieldsForValidation(
    const std::vector<TypedField>& dates) {
  std::vector<Field> originals;
  for (const TypedField& date : dates) {
    originals.push_back(*date.field);
    date.field->setConfidence(0);
    if (date.field->getValue() == kUnknownDate) date.field->setValue(L"");
  }
  return originals;
}

std::wstring MRZValidationEngine::getDateEngineConfigXml(const Labels& labels) const {
  return configuration::ConfigurationWriter(L"Date Validation")
      .beginSection(DATE_VALIDATION_ENGINE_NAME)
      .string(L"EngineType", DateValidationEngine::DATE_VALIDATION_ENGINE_TYPE)
      .list(L"InLabels", labels)
      .list(L"OutLabels", labels)
      .list(L"Alternatives", {kNoExpiry})
      .list(L"Replacements", {L"9999-12-31"})
      .flag(L"IsAlternativeExactMatch", true)
      .flag(L"CanValidate", true)
      .string(L"Format", L"YYMMDD")
      .string(L"Separator", L"Null")
      .flag(L"IsTrailingOK", false)
      .flag(L"FixBadSeparators", true)
      .flag(L"Debug", debug_)
      .string(L"DebugFile", debug_ ? debugFile_ : L"")
      .text();
}

// A name that reaches the end of its line or of its field may have been cut short.
void MRZValidationEngine::handleNameFields(Document& zone) const {
  for (const TypedField& name : getLabels(zone, Layout::FIELD_TYPE_NAME)) {
    const mrz::FieldSpan span = mrzParser_.fieldSpans[name.location];
    const std::wstring& line = mrzParser_.mrzLines[name.location.line];
    const size_t end = span.start + span.length;
    const bool isComplete = end + 1 < line.size() && line[end] == mrz::kFiller;
    if (!isComplete) name.field->setConfidence(0);
  }
}

// The names are built once, for every engine of the process.
void MRZValidationEngine::createNationalityMap() {
  static const NationalityMap names = [] {
    NationalityMap map;
    for (const mrz::Country& country : mrz::countries()) {
      map.emplace(country.alpha3, *mrz::countryName(country.alpha3));
    }
    map.emplace(L"WWW", *mrz::countryName(L"WWW"));
    return map;
  }();
  nationalityMap_ = &names;
}

void MRZValidationEngine::handleNationalityFields(Document& zone) const {
  if (nationalityMap_ == nullptr) return;
  for (const TypedField& nationality : getLabels(zone, Layout::FIELD_TYPE_NATIONALITY)) {
    const auto name = nationalityMap_->find(nationality.field->getValue());
    if (name != nationalityMap_->end()) nationality.field->setValue(name->second);
  }
}

void MRZValidationEngine::removeChevrons(Document& zone) {
  for (Field& field : zone.getFields()) {
    std::wstring value = field.getValue();
    std::erase(value, mrz::kFiller);
    field.setValue(std::move(value));
  }
}

}  // namespace tavex::vel::validation
