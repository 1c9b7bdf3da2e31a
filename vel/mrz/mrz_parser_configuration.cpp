#include "vel/mrz/mrz_parser_configuration.h"

#include <algorithm>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace tavex::vel::mrz {
namespace {

using configuration::Configuration;

using Layout = MRZParserConfiguration;

// "start,length".
FieldSpan parsePosition(const std::wstring& text) {
  const std::vector<std::wstring> tokens = Layout::split(text, L",");
  if (tokens.size() != 2) throw std::runtime_error("position error");
  return {Layout::string2i(Layout::trim(tokens[0])), Layout::string2i(Layout::trim(tokens[1]))};
}

}  // namespace

std::vector<std::wstring> MRZParserConfiguration::split(const std::wstring& text,
                                                        const std::wstring& separator) {
  if (separator.empty()) return {text};
  std::vector<std::wstring> tokens;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::wstring::npos;
       start = end + separator.size()) {
    tokens.push_back(text.substr(start, end - start));
  }
  tokens.push_back(text.substr(start));
  return tokens;
}

std::wstring MRZParserConfiguration::trim(const std::wstring& text) {
  const size_t first = text.find_first_not_of(L' ');
  if (first == std::wstring::npos) return {};
  return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

int MRZParserConfiguration::string2i(const std::wstring& text) {
  std::wistringstream stream(text);
  stream.imbue(std::locale::classic());
  int number = 0;
  if (!(stream >> number)) {
    throw std::runtime_error("convert string to integer error (MRZParserConfiguration::string2i)");
  }
  return number;
}

bool MRZParserConfiguration::operator==(const MRZParserConfiguration& other) const {
  return numberLines == other.numberLines && numberCharacters == other.numberCharacters &&
         textFields.fieldNames == other.textFields.fieldNames &&
         textFields.fieldPositions == other.textFields.fieldPositions;
}

void MRZParserConfiguration::load(const Configuration& configuration, const std::wstring& prefix) {
  MRZParserConfiguration layout;
  configuration.tryGetBoolValue(prefix + L".IsCompositeChecksumAllFields",
                                layout.isCompositeChecksumAllFields);
  layout.numberCharacters = configuration.getIntValue(prefix + L".NumberCharacters");
  layout.numberLines = configuration.getIntValue(prefix + L".NumberLines");
  for (int line = 0; line < layout.numberLines; ++line) {
    layout.loadLine(configuration, prefix, line);
  }

  MRZTextFields& tables = layout.textFields;
  tables.checkSumLocations = layout.fieldsOfType(FIELD_TYPE_CHECKSUM);
  tables.compositeCheckSumLocations = layout.fieldsOfType(FIELD_TYPE_COMPOSITECHECKSUM);
  for (size_t i = 0; i < tables.compositeCheckSumLocations.size(); ++i) {
    layout.loadComposite(configuration, prefix + L".CompositeCheckSum" + std::to_wstring(i));
  }
  *this = std::move(layout);
}

void MRZParserConfiguration::loadLine(const Configuration& configuration,
                                      const std::wstring& prefix, int line) {
  const auto list = [&](const wchar_t* key) {
    return configuration.getWStringValues(prefix + key + std::to_wstring(line));
  };
  const auto& names = textFields.fieldNames.emplace_back(list(L".FieldNames"));
  const auto& types = textFields.fieldTypes.emplace_back(list(L".FieldType"));
  auto& positions = textFields.fieldPositions.emplace_back();
  for (const std::wstring& text : list(L".FieldPosition")) positions.push_back(parsePosition(text));

  const std::string ofLine = " (line " + std::to_string(line) + ")";
  if (types.size() != names.size() || positions.size() != names.size()) {
    throw std::runtime_error("FieldNames, FieldType and FieldPosition differ in length" + ofLine);
  }
  if (!types.empty() && types.front() == FIELD_TYPE_CHECKSUM) {
    throw std::runtime_error("a CheckSum field has no field before it" + ofLine);
  }
}

void MRZParserConfiguration::loadComposite(const Configuration& configuration,
                                           const std::wstring& key) {
  const auto& names =
      textFields.compositeCheckSumFields.emplace_back(configuration.getWStringValues(key));
  auto& components = textFields.compositeCheckSumComponents.emplace_back();
  for (const std::wstring& name : names) {
    if (const auto location = findField(name)) components.push_back(*location);
  }
}

std::vector<FieldLocation> MRZParserConfiguration::fields() const {
  std::vector<FieldLocation> locations;
  for (size_t line = 0; line < textFields.fieldNames.size(); ++line) {
    for (size_t field = 0; field < textFields.fieldNames[line].size(); ++field) {
      locations.push_back({line, field});
    }
  }
  return locations;
}

std::vector<FieldLocation> MRZParserConfiguration::fieldsOfType(std::wstring_view type) const {
  std::vector<FieldLocation> locations = fields();
  std::erase_if(locations, [&](FieldLocation at) { return textFields.fieldTypes[at] != type; });
  return locations;
}

std::optional<FieldLocation> MRZParserConfiguration::findField(std::wstring_view name) const {
  for (FieldLocation at : fields()) {
    if (textFields.fieldNames[at] == name) return at;
  }
  return std::nullopt;
}

}  // namespace tavex::vel::mrz
