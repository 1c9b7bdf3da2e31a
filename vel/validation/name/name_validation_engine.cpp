#include "vel/validation/name/name_validation_engine.h"

#include <utility>

#include "jnx/utilities/io.h"
#include "vel/validation/name/name_validation_utilities.h"

namespace tavex::vel::validation {
namespace {

using jnx::utilities::Io;

constexpr size_t kMostOutputs = 4;

// A split is a guess, however well the name was read.
constexpr float kOutputConfidence = 0.1f;

Field outputField(const std::wstring& label, const std::wstring& value, int page = kNoPage,
                  const document::Rectangle& rectangle = {}) {
  return Field(0, page, rectangle, label, value, kOutputConfidence, 0);
}

}  // namespace

void NameValidationEngine::initialize(const Configuration& configuration,
                                      const std::wstring& section) {
  const EngineSection keys = openSection(configuration, section);
  inLabels_ = keys.list(L".InLabels");
  if (inLabels_.empty()) fail("Must have at least input label");
  readOutputs(keys);
  canValidate_ = keys.flag(L".CanValidate");

  const std::wstring format = keys.text(L".Format");
  if (format != L"Standard" && format != L"LatinAmerica") {
    fail("Name format not supported (" + Io::toUTF8(format) + ")");
  }
  format_ = format == L"Standard" ? NameFormat::kStandard : NameFormat::kLatinAmerica;

  const std::wstring creation = keys.text(L".CreateOutputFields");
  if (creation != L"Always" && creation != L"OnEngineValid") {
    fail("Invalid parameter .CreateOutputFields: Must be either Always or OnEngineValid");
  }
  createOutputFieldsAlways_ = creation == L"Always";
  readDebugKeys(keys);
}

void NameValidationEngine::readOutputs(const EngineSection& keys) {
  outLabels_ = keys.list(L".OutLabels");
  if (outLabels_.empty()) fail("Must have at least output label");
  if (outLabels_.size() > kMostOutputs) fail("Cannot have more than four output labels");
  const auto meanings = keys.list(L".OutLabelMeanings");
  if (meanings.size() != outLabels_.size()) fail("Output labels and meanings must have equal size");

  outputs_.clear();
  for (size_t i = 0; i < meanings.size(); ++i) {
    outputs_.push_back({outLabels_[i], meaningNamed(meanings[i])});
  }
}

NameMeaning NameValidationEngine::meaningNamed(const std::wstring& name) const {
  if (name == MEANING_FIRST) return NameMeaning::kFirst;
  if (name == MEANING_MIDDLE) return NameMeaning::kMiddle;
  if (name == MEANING_LAST) return NameMeaning::kLast;
  if (name == MEANING_SUFFIX) return NameMeaning::kSuffix;
  fail("Output label meaning not supported (" + Io::toUTF8(name) + ")");
}

void NameValidationEngine::run(Document& document, bool) {
  isValid_ = !outputs_.empty();
  if (!isValid_) return;  // Not initialised.

  const StagedFields staged =
      inLabels_.size() == 1 ? validateSingleLabel(document) : validateMultiLabels(document);
  if (!isValid_ && !createOutputFieldsAlways_) {
    log(L"  Not creating output fields:");
    return;
  }
  log(L"  Creating output fields:");
  for (const Field& field : staged) {
    log(L"    [", field.getLabel(), L"] = [", field.getValue(), L"]");
    addFieldAt(document, field, field.getLabel(), field.getValue(), field.getConfidence());
  }
}

NameValidationEngine::StagedFields NameValidationEngine::validateSingleLabel(
    const Document& document) {
  log(L"Validating document (single label)");
  const std::vector<int> inputs = document.getFields(inLabels_.front());
  if (inputs.empty()) {
    log(L"  No input fields to validate");
    return stageEmptyOutputs();
  }

  StagedFields staged;
  for (int id : inputs) {
    const Field& input = document.getField(id);
    log(L"  Input field [", input.getLabel(), L"] = [", input.getValue(), L"]");
    for (const auto& [label, value] : getOutputs(input.getValue())) {
      staged.push_back(outputField(label, value, input.getPageIndex(), input.getRectangle()));
    }
  }
  return staged;
}

NameValidationEngine::StagedFields NameValidationEngine::validateMultiLabels(
    const Document& document) {
  log(L"Validating document (multi labels)");
  const std::wstring name = getMultiLabelValue(document);
  if (name.empty()) return stageEmptyOutputs();

  StagedFields staged;
  for (const auto& [label, value] : getOutputs(name)) staged.push_back(outputField(label, value));
  return staged;
}

std::wstring NameValidationEngine::getMultiLabelValue(const Document& document) const {
  std::wstring name;
  for (const std::wstring& label : inLabels_) {
    const std::vector<int> inputs = document.getFields(label);
    if (inputs.size() > 1) {
      log(L"  Multiple fields for label [", label, L"]...aborting");
      return L"";
    }
    if (inputs.empty()) {
      log(L"  No fields for label [", label, L"]...using partial results");
      continue;
    }
    if (!name.empty()) name += L' ';
    name += document.getField(inputs.front()).getValue();
  }
  return name;
}

NameParts NameValidationEngine::getOutputs(const std::wstring& text) {
  log(L"  Generating outputs for [", text, L"]");
  NameParts parts =
      NameSplitter(outputs_, format_, [this](const std::wstring& line) { log(line); }).split(text);

  log(L"    Outputs:");
  for (const NameOutput& output : outputs_) {
    const std::wstring& value = parts[output.label];
    log(L"      [", output.label, L"] = [", value, L"]");
    if (!NameValidationUtilities::getIsPotentiallyValid(value, getIsOptional(output.meaning))) {
      isValid_ = false;
    }
  }
  return parts;
}

NameValidationEngine::StagedFields NameValidationEngine::stageEmptyOutputs() {
  isValid_ = false;
  StagedFields staged;
  for (const NameOutput& output : outputs_) staged.push_back(outputField(output.label, L""));
  return staged;
}

}  // namespace tavex::vel::validation
