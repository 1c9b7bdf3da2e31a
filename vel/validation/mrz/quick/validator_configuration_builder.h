// Describes one layout of a zone field by field, and writes the configuration of an MRZ validation
// engine for it. Nothing is checked until that engine is initialised.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "vel/configuration/configuration_writer.h"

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

  ValidatorConfigurationBuilder(size_t lines, size_t characters)
      : lines_(lines), characters_(characters) {}

  // `first` and `second` are the position by which the parser cuts the field (vel::mrz::FieldSpan).
  // Without them it takes the whole range.
  ValidatorConfigurationBuilder& field(size_t line, size_t start, size_t length, std::wstring name,
                                       std::wstring type, int first, int second);
  ValidatorConfigurationBuilder& field(size_t line, size_t start, size_t length, std::wstring name,
                                       std::wstring type);

  // The fields over which the composite check digit is computed.
  ValidatorConfigurationBuilder& compositeCheckDigit(Names names);
  // The same for a digit that vouches for every field.
  ValidatorConfigurationBuilder& compositeCheckDigitForAllFields(Names names);

  vel::configuration::Configuration build() const;

  // The fields that neither the composite nor a field "<name>CheckDigit" covers.
  Names uncheckedFieldNames() const;
  // Of the first field with this name. Throws std::exception when there is none.
  Range range(const std::wstring& name) const;

 private:
  struct Split {
    int first;
    int second;
  };
  struct Entry {
    Range range;
    std::wstring name;
    std::wstring type;
    Split split;
  };

  const Entry* find(const std::wstring& name) const;
  Names labels() const;
  void writeLocator(vel::configuration::ConfigurationWriter& writer) const;
  void writeParser(vel::configuration::ConfigurationWriter& writer) const;

  size_t lines_;
  size_t characters_;
  std::vector<Entry> fields_;
  Names compositeFieldNames_;
  bool compositeForAllFields_ = false;
};

}  // namespace tavex::jnx::quick_extractor
