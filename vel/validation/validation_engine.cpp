#include "vel/validation/validation_engine.h"

#include <stdexcept>
#include <utility>

#include "vel/validation/utilities.h"

namespace tavex::vel::validation {

void ValidationEngine::validate(Document& document, bool consistencyCheck) {
  if (!consistencyCheck || isConsistencyCheck_) run(document, consistencyCheck);
}

void ValidationEngine::validate(Document& document, const cv::Mat&, bool consistencyCheck) {
  validate(document, consistencyCheck);
}

EngineSection ValidationEngine::openSection(const Configuration& configuration,
                                            const std::wstring& section) {
  EngineSection keys(configuration, section);
  if (keys.text(L".EngineType") != type_) throw std::runtime_error("Bad validation engine type");
  isConsistencyCheck_ = keys.optionalFlag(L".IsConsistencyCheck");
  sectionName_ = section;
  return keys;
}

void ValidationEngine::readLabelPairs(const EngineSection& keys, const std::string& mismatch) {
  // Kept only as a pair, so that a run after a failed `initialize` is still safe.
  Labels inLabels = keys.list(L".InLabels");
  Labels outLabels = keys.list(L".OutLabels");
  if (inLabels.size() != outLabels.size()) fail(mismatch);
  inLabels_ = std::move(inLabels);
  outLabels_ = std::move(outLabels);
}

void ValidationEngine::readDebugKeys(const EngineSection& keys) {
  debug_ = keys.flag(L".Debug");
  if (debug_) debugFile_ = keys.text(L".DebugFile");
  log(L"Initializing");
}

void ValidationEngine::fail(const std::string& message) const {
  Utilities::throwRuntimeError(type_, message);
}

void ValidationEngine::rejectField() {
  log(L"Validation fails");
  isValid_ = false;
}

void ValidationEngine::markValidated(Field& field) const {
  if (canValidate_) field.setConfidence(kValidatedConfidence);
}

bool ValidationEngine::skipIfValidated(const Field& field) const {
  log(L"Validating field [", field.getLabel(), L"] with value [", field.getValue(), L"]");
  const bool isValidated = field.getConfidence() >= kValidatedConfidence;
  if (isValidated) log(L"  Field is already valid...skipping");
  return isValidated;
}

void ValidationEngine::appendDebugLine(const std::wstring& message) const {
  Utilities::appendMessage(debugFile_, type_, sectionName_, message);
}

Field& addFieldAt(Document& document, const Field& source, std::wstring label, std::wstring value,
                  float confidence) {
  const document::Rectangle rectangle = source.getRectangle();
  return document.addField(source.getPageIndex(), rectangle, std::move(label), std::move(value),
                           confidence);
}

}  // namespace tavex::vel::validation
