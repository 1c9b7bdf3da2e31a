#include "vel/validation/telecode/telecode_validation_engine.h"

#include <utility>

#include "jnx/utilities/io.h"
#include "vel/validation/telecode/telecode_table.h"

namespace tavex::vel::validation {
namespace {

using jnx::utilities::Io;

constexpr size_t kCodeLength = 4;

std::wstring withoutWhiteSpace(std::wstring text) {
  std::erase_if(text, [](wchar_t c) { return c == L' ' || (c >= L'\t' && c <= L'\r'); });
  return text;
}

std::wstring convertTelecode(std::wstring_view codes) {
  std::wstring characters;
  for (; codes.size() >= kCodeLength; codes.remove_prefix(kCodeLength)) {
    const int code = Io::parseInt(Io::toUTF8(std::wstring(codes.substr(0, kCodeLength))));
    if (const auto character = telecodeCharacter(code)) characters += *character;
  }
  return characters;
}

}  // namespace

void ChineseTraditionalTelecodeValidationEngine::initialize(const Configuration& configuration,
                                                            const std::wstring& section) {
  const EngineSection keys = openSection(configuration, section);
  inLabels_ = keys.list(L".InLabels");
  if (inLabels_.size() != 1) fail("Must have 1 input label");
  Labels outLabels = keys.list(L".OutLabels");
  if (outLabels.empty()) fail("Must have at least output label");
  auto meanings = keys.list(L".OutLabelMeanings");
  if (meanings.size() != outLabels.size()) fail("Output labels and mappings must have equal size");
  outLabels_ = std::move(outLabels);
  outLabelMeanings_ = std::move(meanings);
  canValidate_ = keys.flag(L".CanValidate");
  addMissingFields_ = keys.flag(L".AddMissingFields");
  readDebugKeys(keys);
}

void ChineseTraditionalTelecodeValidationEngine::run(Document& document, bool) {
  log(L"Validating document");
  for (size_t i = 0; i < inLabels_.size(); ++i) {
    log(L"  Input label ", inLabels_[i]);
    const std::vector<int> inputs = document.getFields(inLabels_[i]);
    recordLabelVerdict(i, inputs.size() == 1);
    if (inputs.size() == 1) {
      writeName(document, document.getField(inputs.front()));
    } else {
      log(L"    Zero or multiple input fields...skipping");
    }
  }
  if (!isValid_) log(L"Validation fails");
}

void ChineseTraditionalTelecodeValidationEngine::writeName(Document& document, Field input) const {
  const std::wstring codes = withoutWhiteSpace(input.getValue());
  if (codes.empty()) return;
  if (codes.size() % kCodeLength != 0) fail("Telecode length must be multiple of 4");
  log(L"    Converting telecode");
  log(L"    telecode = ", codes);

  // Split by code, so that an unknown family name does not take the given name's first character.
  const std::wstring familyName = convertTelecode(codes.substr(0, kCodeLength));
  const std::wstring givenName = convertTelecode(codes.substr(kCodeLength));
  for (size_t i = 0; i < outLabels_.size(); ++i) {
    const std::wstring& meaning = outLabelMeanings_[i];
    if (meaning == MAPPING_FULL)
      setOutValue(document, outLabels_[i], familyName + givenName, input);
    if (meaning == MAPPING_LAST) setOutValue(document, outLabels_[i], familyName, input);
    if (meaning == MAPPING_FIRST) setOutValue(document, outLabels_[i], givenName, input);
  }
}

void ChineseTraditionalTelecodeValidationEngine::setOutValue(Document& document,
                                                             const std::wstring& outLabel,
                                                             const std::wstring& value,
                                                             const Field& input) const {
  const std::vector<int> outputs = document.getFields(outLabel);
  for (int id : outputs) {
    document.getField(id).setValue(value);
    document.getField(id).setConfidence(input.getConfidence());
  }
  if (outputs.empty() && addMissingFields_) {
    log(L"    Adding output field");
    addFieldAt(document, input, outLabel, value, input.getConfidence());
  }
}

}  // namespace tavex::vel::validation
