#include "vel/validation/engines/constant_validation_engine.h"

namespace tavex::vel::validation {

void ConstantValidationEngine::initialize(const Configuration& configuration,
                                          const std::wstring& section) {
  const EngineSection keys = openSection(configuration, section);
  readLabelPairs(keys);
  canValidate_ = keys.flag(L".CanValidate");
  constantValue_ = keys.text(L".ConstantValue");
  addMissingFields_ = keys.flag(L".AddMissingFields");
  readDebugKeys(keys);
}

void ConstantValidationEngine::run(Document& document, bool) {
  constexpr float kCertain = 1;
  log(L"Validating document");
  for (size_t i = 0; i < inLabels_.size(); ++i) {
    const std::wstring& outLabel = outLabels_[i];
    const std::vector<int> inputs = document.getFields(inLabels_[i]);
    if (inputs.empty() && addMissingFields_) {
      document.addField(kNoPage, {}, outLabel, constantValue_, kCertain);
      log(L"Adding validated output field for label ", outLabel);
    }
    recordLabelVerdict(i, !inputs.empty() || addMissingFields_);

    for (int id : inputs) {
      Field& input = document.getField(id);
      if (input.getLabel() == outLabel) {
        input.setValue(constantValue_);
        input.setConfidence(kCertain);
      } else {
        addFieldAt(document, input, outLabel, constantValue_, kCertain);
      }
    }
  }
  if (!isValid_) log(L"Validation fails");
}

}  // namespace tavex::vel::validation
