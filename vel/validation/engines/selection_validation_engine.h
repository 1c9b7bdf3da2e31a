// Trims a document to the fields whose labels are listed in ".OutLabels".
#pragma once

#include <string>

#include "vel/validation/validation_engine.h"

namespace tavex::vel::validation {

// With ".AddMissingFields", a listed label without a field gets an empty one. Never reports valid.
class SelectionValidationEngine : public ValidationEngine {
 public:
  static constexpr wchar_t SELECTION_VALIDATION_ENGINE_TYPE[] = L"SelectionValidationEngine";
  // Marks a list that was never filled in. An engine that finds it there does nothing.
  static constexpr wchar_t LABEL_PLACEHOLDER[] = L"A9_B8_C7_Z1_Y2_X3";

  SelectionValidationEngine() : ValidationEngine(SELECTION_VALIDATION_ENGINE_TYPE) {}

  void initialize(const Configuration& configuration, const std::wstring& section) override;

 private:
  void run(Document& document, bool consistencyCheck) override;
  void removeUnlistedFields(Document& document) const;
  void addEmptyFields(Document& document) const;

  bool addMissingFields_ = false;
};

}  // namespace tavex::vel::validation
