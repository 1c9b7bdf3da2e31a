// Describes one layout of a zone field by field, and writes the configuration of an MRZ validation
// engine for it. Nothing is checked until that engine is initialised.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vel/configuration/configuration.h"

namespace tavex::jnx::quick_extractor {

class ValidatorConfigurationBuilder {
 public:
  using Names = std::vector<std::wstring>;

  // The section of `build`'s result with which to initialise the engine.
  static constexpr wchar_t kSection[] = L"MRZValidationEngine";

  // The characters that a field may take up.
  struct Range {
    size_t line;
    size_t start;
    size_t length;
  };
  // The position by which the parser cuts the field (vel::mrz::FieldSpan).
  struct Split {
    int first;
    int second;
  };

  ValidatorConfigurationBuilder(size_t lines, size_t characters)
      : lines(lines), characters(characters) {}

  // Without `first` and `second` the parser takes the whole range.
  ValidatorConfigurationBuilder& field(size_t line, size_t start, size_t length, std::wstring name,
                                       std::wstring type, int first, int second);
  ValidatorConfigurationBuilder& field(size_t line, size_t start, size_t length, std::wstring name,
                                       std::wstring type);

  // The fields over which the composite check digit is computed.
  ValidatorConfigurationBuilder& compositeCheckDigit(Names names);
  // The same for a digit that vouches for every field.
  ValidatorConfigurationBuilder& compositeCheckDigitForAllFields(Names names);

  // Loads the text of the blocks below.
  vel::configuration::Configuration build() const;

  // The fields that neither the composite nor a field "<name>CheckDigit" covers.
  Names uncheckedFieldNames() const;
  // Of the first field with this name. Throws std::exception when there is none.
  Range range(const std::wstring& name) const;

  // Blocks of the configuration text, each of indented lines: the fields that callers
  // get to see, as the list `list`; the names, positions and types of the fields of one line; the
  // names under the composite check digit.
  std::wstring labels(const char* list) const;
  std::wstring names(size_t line) const;
  std::wstring splits(size_t line) const;
  std::wstring types(size_t line) const;
  std::wstring compositeCheckDigit() const;

 private:
  // One list of a line's fields, written by `value`.
  template <typename Value>
  std::wstring lineList(const wchar_t* name, size_t line, Value value) const;

  size_t lines;
  size_t characters;
  // One entry per field, in the order of the calls.
  std::vector<Range> fieldRanges;
  Names fieldNames;
  Names fieldTypes;
  std::vector<Split> fieldSplits;
  Names compositeFieldNames;
  bool compositeForAllFields = false;
};

}  // namespace tavex::jnx::quick_extractor
