// Turns a Chinese name written as telegraph codes, four digits each, into traditional characters.
#pragma once

#include <string>
#include <vector>

#include "vel/validation/validation_engine.h"

namespace tavex::vel::validation {

// Each output label takes the whole name, the family name (the first code) or the given name (the
// others), as ".OutLabelMeanings" says. Valid when the input label has exactly one field. Codes
// without a character are passed over, but a value that is not whole codes throws.
class ChineseTraditionalTelecodeValidationEngine : public ValidationEngine {
 public:
  static constexpr wchar_t TRADITIONAL_TELECODE_VALIDATION_ENGINE_TYPE[] =
      L"ChineseTraditionalTelecodeValidationEngine";
  static constexpr wchar_t MAPPING_FULL[] = L"full";
  static constexpr wchar_t MAPPING_FIRST[] = L"first";
  static constexpr wchar_t MAPPING_LAST[] = L"last";

  ChineseTraditionalTelecodeValidationEngine()
      : ValidationEngine(TRADITIONAL_TELECODE_VALIDATION_ENGINE_TYPE) {}

  void initialize(const Configuration& configuration, const std::wstring& section) override;

 private:
  void run(Document& document, bool consistencyCheck) override;
  // `input` is a copy, since an output may overwrite or move the field.
  void writeName(Document& document, Field input) const;
  void setOutValue(Document& document, const std::wstring& outLabel, const std::wstring& value,
                   const Field& input) const;

  std::vector<std::wstring> outLabelMeanings_;
  bool addMissingFields_ = false;
};

}  // namespace tavex::vel::validation
