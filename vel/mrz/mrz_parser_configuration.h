// The layout of a machine-readable zone: its fields line by line, and what its check digits cover.
//
// Keys under the prefix, with i a line and k a composite check digit, both counted from 0:
//   .NumberLines  .NumberCharacters  .IsCompositeChecksumAllFields (optional)
//   .FieldNames<i>  .FieldType<i>  .FieldPosition<i>   three lists of one length
//   .CompositeCheckSum<k>                              the names of the fields that it covers
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vel/configuration/configuration.h"

namespace tavex::vel::mrz {

// Characters of a line. As a field's position, written "start,length", negative values mean:
//   start, -n   open-ended: up to the first run of n fillers
//   -1, -n      floating: the same, from behind the run that ended the last such field
//   -1, length  not read
struct FieldSpan {
  int start = 0;
  int length = 0;

  bool operator==(const FieldSpan&) const = default;
};

// A field's place in the layout's tables.
struct FieldLocation {
  size_t line = 0;
  size_t field = 0;

  bool operator==(const FieldLocation&) const = default;
};

// One entry for each field of each line.
template <typename Entry>
struct FieldTable : std::vector<std::vector<Entry>> {
  using std::vector<std::vector<Entry>>::operator[];
  const Entry& operator[](FieldLocation at) const { return (*this)[at.line][at.field]; }
};

class MRZParserConfiguration {
 public:
  static constexpr wchar_t FIELD_TYPE_ALPHABET[] = L"Alphabet";
  // Under a check digit, letters in these two are repaired to the digits that they look like.
  static constexpr wchar_t FIELD_TYPE_DIGITS[] = L"Digits";
  static constexpr wchar_t FIELD_TYPE_DATE[] = L"Date";
  static constexpr wchar_t FIELD_TYPE_NAME[] = L"Name";
  static constexpr wchar_t FIELD_TYPE_NATIONALITY[] = L"Nationality";
  // The check digit of the field before it, and that of a list of fields.
  static constexpr wchar_t FIELD_TYPE_CHECKSUM[] = L"CheckSum";
  static constexpr wchar_t FIELD_TYPE_COMPOSITECHECKSUM[] = L"CompositeCheckSum";

  struct MRZTextFields {
    FieldTable<std::wstring> fieldNames;
    FieldTable<FieldSpan> fieldPositions;
    FieldTable<std::wstring> fieldTypes;
    // For each composite check digit: the names that it covers, those of them that the layout has,
    // and the digit itself.
    std::vector<std::vector<std::wstring>> compositeCheckSumFields;
    std::vector<std::vector<FieldLocation>> compositeCheckSumComponents;
    std::vector<FieldLocation> compositeCheckSumLocations;
    std::vector<FieldLocation> checkSumLocations;
  };

  // Compares the size, the names and the positions only.
  bool operator==(const MRZParserConfiguration& other) const;

  // Replaces the layout, or throws std::runtime_error and leaves it as it was.
  void load(const configuration::Configuration& configuration, const std::wstring& prefix);

  // The texts between the separators, empty ones included; an empty separator splits nothing.
  static std::vector<std::wstring> split(const std::wstring& text, const std::wstring& separator);
  // Without leading and trailing blanks; tabs stay.
  static std::wstring trim(const std::wstring& text);
  // The integer that the text begins with, behind white space, as a wide stream reads it. Throws
  // std::runtime_error when there is none.
  static int string2i(const std::wstring& text);

  // All fields, by line and then in the order of the line's lists.
  std::vector<FieldLocation> fields() const;
  std::vector<FieldLocation> fieldsOfType(std::wstring_view type) const;
  // The first with this name.
  std::optional<FieldLocation> findField(std::wstring_view name) const;

  // A passing composite check digit vouches for every field, not just for those that it covers.
  bool isCompositeChecksumAllFields = false;
  int numberLines = 0;
  int numberCharacters = 0;  // Of a line.
  MRZTextFields textFields;

 private:
  void loadLine(const configuration::Configuration& configuration, const std::wstring& prefix,
                int line);
  void loadComposite(const configuration::Configuration& configuration, const std::wstring& key);
};

}  // namespace tavex::vel::mrz
