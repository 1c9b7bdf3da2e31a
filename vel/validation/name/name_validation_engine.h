// Splits a personal name into new fields and tells whether it is plausible.
#pragma once

#include <string>
#include <vector>

#include "vel/validation/name/name_splitter.h"
#include "vel/validation/validation_engine.h"

namespace tavex::vel::validation {

// With one input label each of its fields is a name; with several, their values joined are one.
// A name is valid when its first and last name are there and every part is letters and spaces.
// Every run appends its output fields: always, or only when valid (".CreateOutputFields").
class NameValidationEngine : public ValidationEngine {
 public:
  static constexpr wchar_t NAME_VALIDATION_ENGINE_TYPE[] = L"NameValidationEngine";
  static constexpr wchar_t MEANING_FIRST[] = L"first";
  static constexpr wchar_t MEANING_MIDDLE[] = L"middle";
  static constexpr wchar_t MEANING_LAST[] = L"last";
  static constexpr wchar_t MEANING_SUFFIX[] = L"ordinal";

  NameValidationEngine() : ValidationEngine(NAME_VALIDATION_ENGINE_TYPE) {}

  void initialize(const Configuration& configuration, const std::wstring& section) override;

 private:
  using StagedFields = std::vector<Field>;

  void readOutputs(const EngineSection& keys);
  NameMeaning meaningNamed(const std::wstring& name) const;

  void run(Document& document, bool consistencyCheck) override;
  StagedFields validateSingleLabel(const Document& document);
  StagedFields validateMultiLabels(const Document& document);
  std::wstring getMultiLabelValue(const Document& document) const;
  // Spoils the verdict of the run if the name is not valid.
  NameParts getOutputs(const std::wstring& text);
  // The outputs of a run that has no name, which is invalid.
  StagedFields stageEmptyOutputs();

  std::vector<NameOutput> outputs_;
  NameFormat format_ = NameFormat::kStandard;
  bool createOutputFieldsAlways_ = false;
};

}  // namespace tavex::vel::validation
