// The entry point of field validation: runs a configured list of engines until one reports valid.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vel/validation/validation_engine.h"

namespace tavex::vel::validation {

// ".ValidationEngines" lists the full section names of the engines. Unknown types are skipped.
// After a run, the first "FullName" field loses a leading title.
class MultiValidationEngine : public ValidationEngine {
 public:
  static constexpr wchar_t MULTI_VALIDATION_ENGINE_TYPE[] = L"MultiValidationEngine";

  MultiValidationEngine() : ValidationEngine(MULTI_VALIDATION_ENGINE_TYPE) {}

  // Limits what the next `initialize` builds, at any depth, to these types. Empty: no limit.
  void setEngineTypesOverride(std::vector<std::wstring> types) {
    engineTypesOverride_ = std::move(types);
  }

  void initialize(const Configuration& configuration, const std::wstring& section) override;

  // Destroys the engines of the list.
  void deallocateEngines() { engines_.clear(); }

  // Takes part in every pass: each engine of the list decides for itself.
  void validate(Document& document, bool consistencyCheck) override;
  void validate(Document& document, const cv::Mat& image, bool consistencyCheck) override;

  // `name` without one leading "MR ", "MS ", "MISS " or "MRS ".
  static std::wstring RemoveNamePrefix(std::wstring name);

 private:
  void run(Document& document, bool consistencyCheck) override;

  // The engine for a section of this type, or null if it is to be skipped.
  std::unique_ptr<ValidationEngine> createEngine(const std::wstring& type) const;

  bool isInitialized_ = false;
  std::vector<std::unique_ptr<ValidationEngine>> engines_;
  std::vector<std::wstring> engineTypesOverride_;
  const MultiValidationEngine* parent_ = nullptr;  // The engine whose list holds this one.
};

}  // namespace tavex::vel::validation
