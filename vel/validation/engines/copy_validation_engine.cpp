#include "vel/validation/engines/copy_validation_engine.h"

namespace tavex::vel::validation {

void CopyValidationEngine::initialize(const Configuration& configuration,
                                      const std::wstring& section) {
  const EngineSection keys = openSection(configuration, section);
  readLabelPairs(keys);
  canValidate_ = keys.flag(L".CanValidate");
  addMissingFields_ = keys.flag(L".AddMissingFields");
  readDebugKeys(keys);
}

void CopyValidationEngine::run(Document& document, bool) {
  log(L"Validating document");
  for (size_t i = 0; i < inLabels_.size(); ++i) {
    log(L"  Input label ", inLabels_[i]);
    const bool isSameLabel = inLabels_[i] == outLabels_[i];
    const std::vector<int> inputs = document.getFields(inLabels_[i]);
    recordLabelVerdict(i, isSameLabel || inputs.size() == 1);

    if (isSameLabel) {
      log(L"    No operation...skipping");
    } else if (inputs.size() == 1) {
      copy(document, document.getField(inputs.front()), outLabels_[i]);
    } else {
      log(L"    Zero or multiple input fields...skipping");
    }
  }
  if (!isValid_) log(L"Validation fails");
}

void CopyValidationEngine::copy(Document& document, const Field& input,
                                const std::wstring& outLabel) const {
  const std::vector<int> outputs = document.getFields(outLabel);
  for (int id : outputs) {
    log(L"    Copying to output field");
    document.getField(id).setValue(input.getValue());
    document.getField(id).setConfidence(input.getConfidence());
  }
  if (outputs.empty() && addMissingFields_) {
    log(L"    Adding output field");
    addFieldAt(document, input, outLabel, input.getValue(), input.getConfidence());
  }
}

}  // namespace tavex::vel::validation
