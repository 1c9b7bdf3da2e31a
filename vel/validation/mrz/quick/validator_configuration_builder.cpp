/*
 * Collects the fields of a layout and writes them out as the XML configuration from which the MRZ
 * validation engine is initialised. The chained calls only store; build then assembles the text,
 * with three lists for each line of the zone, and loads it. Fields live in parallel vectors under
 * a common index, and their order carries through to those lists. The same data tell which fields
 * no check digit covers and where they lie.
 */
#include "vel/validation/mrz/quick/validator_configuration_builder.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

#include "vel/validation/mrz/mrz_validation_engine.h"

namespace tavex::jnx::quick_extractor {
namespace {

using Builder = ValidatorConfigurationBuilder;

// The fields that callers get to see.
constexpr std::wstring_view kLabelNames[] = {L"CountryShort", L"IDNumber",   L"ExpirationDate",
                                             L"FirstName",    L"MiddleName", L"LastName",
                                             L"DateOfBirth",  L"Gender",     L"Nationality"};

// One line of the text, `indent` blanks in.
std::wstring textLine(size_t indent, std::wstring_view text) {
  return std::wstring(indent, L' ') + std::wstring(text) + L'\n';
}

// The value goes in unescaped, so it must not contain quotes, ampersands or angle brackets.
std::wstring item(size_t indent, std::wstring_view value) {
  return textLine(indent, L"<Param type=\"string\" value=\"" + std::wstring(value) + L"\"/>");
}

std::wstring listStart(size_t indent, std::wstring_view name) {
  return textLine(indent, L"<List name=\"" + std::wstring(name) + L"\">");
}

std::wstring parameter(size_t indent, std::wstring_view name, std::wstring_view type,
                       std::wstring_view value) {
  return textLine(indent, L"<Param name=\"" + std::wstring(name) + L"\" type=\"" +
                              std::wstring(type) + L"\" value=\"" + std::wstring(value) + L"\"/>");
}

std::wstring number(size_t value) { return std::to_wstring(value); }

}  // namespace

Builder& Builder::field(size_t line, size_t start, size_t length, std::wstring name,
                        std::wstring type, int first, int second) {
  // All four vectors must grow together, since an index found in one is used in the others.
  fieldRanges.push_back({line, start, length});
  fieldNames.push_back(std::move(name));
  fieldTypes.push_back(std::move(type));
  fieldSplits.push_back({first, second});
  return *this;
}

Builder& Builder::field(size_t line, size_t start, size_t length, std::wstring name,
                        std::wstring type) {
  // Without a split of its own a field covers its whole stretch: start 13 and length 6 are written
  // as "13,6".
  return field(line, start, length, std::move(name), std::move(type), static_cast<int>(start),
               static_cast<int>(length));
}

Builder& Builder::compositeCheckDigit(Names names) {
  compositeFieldNames = std::move(names);
  return *this;
}

Builder& Builder::compositeCheckDigitForAllFields(Names names) {
  // This also makes uncheckedFieldNames return nothing, so no field is regraded by its characters.
  compositeForAllFields = true;
  return compositeCheckDigit(std::move(names));
}

// The locator's section is required, though it locates nothing in text.
vel::configuration::Configuration Builder::build() const {
  // The outer section carries kSection, the name that must also be passed to the engine's
  // initialize.
  std::wstring text =
      textLine(0, L"<?xml version=\"1.0\" encoding=\"utf-8\"?>") + textLine(0, L"<Configuration>") +
      textLine(4, L"<Section name=\"" + std::wstring(kSection) + L"\">") +
      parameter(8, L"EngineType", L"string",
                vel::validation::MRZValidationEngine::MRZ_VALIDATION_ENGINE_TYPE) +
      parameter(8, L"IsConsistencyCheck", L"bool", L"no") +
      parameter(8, L"EqpxFormatName", L"string", L"") + labels("InLabels") + labels("OutLabels") +
      parameter(8, L"CanValidate", L"bool", L"yes") +
      parameter(8, L"TryNormalOCR", L"bool", L"no") +
      parameter(8, L"CreateOutputFields", L"string", L"yes") +
      parameter(8, L"Debug", L"bool", L"no") + parameter(8, L"DebugFile", L"string", L"") +
      textLine(8, L"<Section name=\"MRZLocator\">") +
      parameter(12, L"StandardSizeID", L"int", L"-1") +
      parameter(12, L"MinMRZContrast", L"float", L"0.25") +
      parameter(12, L"MRZHeightRegion", L"float", L"0.50") +
      parameter(12, L"DocumentHeight", L"float", L"54.75") +
      parameter(12, L"DocumentWidth", L"float", L"86.35") +
      parameter(12, L"NumberLines", L"int", number(lines)) + textLine(8, L"</Section>") +
      textLine(8, L"<Section name=\"MRZParser\">") +
      parameter(12, L"NumberLines", L"int", number(lines)) +
      parameter(12, L"NumberCharacters", L"int", number(characters));
  if (compositeForAllFields) {
    text += parameter(12, L"IsCompositeChecksumAllFields", L"bool", L"yes");
  }
  // The lists are numbered by line from 0: FieldNames0, FieldPosition0, FieldType0 and so on.
  for (size_t line = 0; line < lines; ++line) text += names(line) + splits(line) + types(line);
  text += compositeCheckDigit() + textLine(8, L"</Section>") + textLine(4, L"</Section>") +
          textLine(0, L"</Configuration>");

  vel::configuration::Configuration configuration;
  configuration.loadFromString(text);
  return configuration;
}

std::wstring Builder::labels(const char* list) const {
  const std::string_view name(list);
  std::wstring text = listStart(8, std::wstring(name.begin(), name.end()));
  for (const std::wstring& name : fieldNames) {
    // The loop goes by the layout's own names, so a field that the layout lacks is not asked for,
    // and check digits and unused stretches stay out.
    if (std::ranges::count(kLabelNames, name) > 0) text += item(12, name);
  }
  return text + textLine(8, L"</List>");
}

template <typename Value>
std::wstring Builder::lineList(const wchar_t* name, size_t line, Value value) const {
  // The lists of a line match item by item, because each is filled by the same walk over the
  // fields.
  std::wstring text = listStart(12, name + number(line));
  for (size_t field = 0; field < fieldRanges.size(); ++field) {
    if (fieldRanges[field].line == line) text += item(16, value(field));
  }
  return text + textLine(12, L"</List>");
}

std::wstring Builder::names(size_t line) const {
  return lineList(L"FieldNames", line, [this](size_t field) { return fieldNames[field]; });
}

std::wstring Builder::splits(size_t line) const {
  // The third line of td1 gives "0,-2", "-1,-1" and "-1,-2" for the last, first and middle name.
  return lineList(L"FieldPosition", line, [this](size_t field) {
    return std::to_wstring(fieldSplits[field].first) + L',' +
           std::to_wstring(fieldSplits[field].second);
  });
}

std::wstring Builder::types(size_t line) const {
  return lineList(L"FieldType", line, [this](size_t field) { return fieldTypes[field]; });
}

std::wstring Builder::compositeCheckDigit() const {
  // Written even when no names were given, as for smallVisa; the list is then empty.
  std::wstring text = listStart(12, L"CompositeCheckSum0");
  for (const std::wstring& name : compositeFieldNames) text += item(16, name);
  return text + textLine(12, L"</List>");
}

Builder::Names Builder::uncheckedFieldNames() const {
  if (compositeForAllFields) return {};
  Names unchecked;
  for (const std::wstring& name : fieldNames) {
    // Either the composite list or a digit of its own is enough. In td3 IDNumber has both, while
    // CountryShort, Gender, Nationality and the names have neither, nor has the composite digit
    // itself.
    const bool isChecked = std::ranges::count(compositeFieldNames, name) > 0 ||
                           std::ranges::count(fieldNames, name + L"CheckDigit") > 0;
    if (!isChecked) unchecked.push_back(name);
  }
  return unchecked;
}

Builder::Range Builder::range(const std::wstring& name) const {
  const auto field = std::ranges::find(fieldNames, name);
  // Names from uncheckedFieldNames do not get here, as they are taken from fieldNames. For a
  // repeated name the first field counts.
  if (field == fieldNames.end()) throw std::exception();
  return fieldRanges[field - fieldNames.begin()];
}

}  // namespace tavex::jnx::quick_extractor
