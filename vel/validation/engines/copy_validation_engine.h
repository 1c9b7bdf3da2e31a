// Copies the value and confidence of a single input field to the fields of another label.
#pragma once

#include <string>

#include "vel/validation/validation_engine.h"

namespace tavex::vel::validation {

// Valid when each input label has exactly one field, or equals its output label.
class CopyValidationEngine : public ValidationEngine {
 public:
  static constexpr wchar_t COPY_VALIDATION_ENGINE_TYPE[] = L"CopyValidationEngine";

  CopyValidationEngine() : ValidationEngine(COPY_VALIDATION_ENGINE_TYPE) {}

  void initialize(const Configuration& configuration, const std::wstring& section) override;

 private:
  void run(Document& document, bool consistencyCheck) override;
  void copy(Document& document, const Field& input, const std::wstring& outLabel) const;

  bool addMissingFields_ = false;
};

}  // namespace tavex::vel::validation
