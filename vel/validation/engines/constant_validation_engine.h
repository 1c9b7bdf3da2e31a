// Writes one configured text to the output label that belongs to each input label.
#pragma once

#include <string>

#include "vel/validation/validation_engine.h"

namespace tavex::vel::validation {

// Valid when every input label has a field, or ".AddMissingFields" makes up for it.
class ConstantValidationEngine : public ValidationEngine {
 public:
  static constexpr wchar_t CONSTANT_VALIDATION_ENGINE_TYPE[] = L"ConstantValidationEngine";

  ConstantValidationEngine() : ValidationEngine(CONSTANT_VALIDATION_ENGINE_TYPE) {}

  void initialize(const Configuration& configuration, const std::wstring& section) override;

 private:
  void run(Document& document, bool consistencyCheck) override;

  std::wstring constantValue_;
  bool addMissingFields_ = false;
};

}  // namespace tavex::vel::validation
