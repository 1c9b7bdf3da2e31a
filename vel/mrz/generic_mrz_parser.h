// Cuts the lines of a machine-readable zone into the fields of a configured layout, and verifies
// their check digits.
//
// Initialise it once. Then, for each zone and on one thread at a time: store `mrzLines`, `parse`,
// `getDocument`, `validateCompositeChecksum`. Lines that are short or missing give short or empty
// fields, never an error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vel/document/document.h"
#include "vel/mrz/mrz_parser_common.h"
#include "vel/mrz/mrz_parser_configuration.h"

namespace tavex::vel::mrz {

// Names of layout fields that have rules of their own.
inline constexpr wchar_t kIdNumber[] = L"IDNumber";
inline constexpr wchar_t kOptionalData1[] = L"UnusedField1";
inline constexpr wchar_t kOptionalData2[] = L"UnusedField2";

class GenericMRZParser {
 public:
  GenericMRZParser() = default;
  explicit GenericMRZParser(std::vector<std::wstring> lines) : mrzLines(std::move(lines)) {}

  void initialize(const configuration::Configuration& configuration, const std::wstring& prefix) {
    parserConfiguration.load(configuration, prefix);
  }

  // Repairs the digits in `mrzLines`, then splits at most `lineCount` of the layout's lines.
  void parse(size_t lineCount);

  // The text at a field's configured position; empty for open-ended and floating fields.
  std::wstring getFieldString(FieldLocation at) const;

  // Whether the field is followed by a check digit, and that digit holds.
  bool validateChecksum(FieldLocation at) const;

  // A page with the parsed fields that `labels` names, as sure as their own check digits make them.
  document::Document getDocument(const std::vector<std::wstring>& labels) const;

  // Whether the layout has composite check digits and all of them hold. Each that holds raises the
  // fields of `document` that it vouches for and that have no check digit of their own; the first
  // that fails ends the check.
  bool validateCompositeChecksum(document::Document& document) const;

  // Whether every field of `document` that has a check digit of its own is verified.
  bool ownChecksHold(const document::Document& document) const;

  // Whether a composite check digit holds only when the "O"s of this optional data are read as "0".
  bool needsZerosForOs(const document::Document& document, std::wstring_view fieldName) const;

  std::vector<std::wstring> mrzLines;  // Top line first.
  // Results of `parse`: each field's text, with blanks for the fillers within a name, and where it
  // was read. A field that was not read has no text and the span (0, 0).
  FieldTable<std::wstring> fieldValues;
  FieldTable<FieldSpan> fieldSpans;
  MRZParserConfiguration parserConfiguration;

 private:
  enum class CompositeVerdict {
    kFails,
    kHolds,
    kHoldsWithZeros,  // Once the "O"s of the optional data are read as "0".
    kWaived,          // The digit is a filler, as on visas.
  };

  void checkSumValidation();
  void repairDigits(FieldLocation at);

  bool hasCheckDigit(FieldLocation at) const;
  std::wstring compositeText(size_t composite, const document::Document& document,
                             bool zerosForOs) const;
  CompositeVerdict judgeComposite(size_t composite, const document::Document& document) const;
  void raiseConfidences(size_t composite, document::Document& document) const;
};

}  // namespace tavex::vel::mrz
