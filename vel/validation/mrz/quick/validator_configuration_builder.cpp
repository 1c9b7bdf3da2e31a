#include "vel/validation/mrz/quick/validator_configuration_builder.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

#include "vel/validation/mrz/mrz_validation_engine.h"

namespace tavex::jnx::quick_extractor {
namespace {

using Builder = ValidatorConfigurationBuilder;
using vel::configuration::ConfigurationWriter;

// The fields that callers get to see.
constexpr std::wstring_view kLabelNames[] = {L"CountryShort", L"IDNumber",   L"ExpirationDate",
                                             L"FirstName",    L"MiddleName", L"LastName",
                                             L"DateOfBirth",  L"Gender",     L"Nationality"};

}  // namespace

Builder& Builder::field(size_t line, size_t start, size_t length, std::wstring name,
                        std::wstring type, int first, int second) {
  fields_.push_back({{line, start, length}, std::move(name), std::move(type), {first, second}});
  return *this;
}

Builder& Builder::field(size_t line, size_t start, size_t length, std::wstring name,
                        std::wstring type) {
  return field(line, start, length, std::move(name), std::move(type), static_cast<int>(start),
               static_cast<int>(length));
}

Builder& Builder::compositeCheckDigit(Names names) {
  compositeFieldNames_ = std::move(names);
  return *this;
}

Builder& Builder::compositeCheckDigitForAllFields(Names names) {
  compositeForAllFields_ = true;
  return compositeCheckDigit(std::move(names));
}

vel::configuration::Configuration Builder::build() const {
  ConfigurationWriter writer({}, ConfigurationWriter::Layout::kIndented);
  writer.beginSection(kSection)
      .string(L"EngineType", vel::validation::MRZValidationEngine::MRZ_VALIDATION_ENGINE_TYPE)
      .flag(L"IsConsistencyCheck", false)
      .string(L"EqpxFormatName", L"")
      .list(L"InLabels", labels())
      .list(L"OutLabels", labels())
      .flag(L"CanValidate", true)
      .flag(L"TryNormalOCR", false)
      .string(L"CreateOutputFields", L"yes")
      .flag(L"Debug", false)
      .string(L"DebugFile", L"");
  writeLocator(writer);
  writeParser(writer);
  return writer.build();
}

Builder::Names Builder::labels() const {
  Names names;
  for (const Entry& entry : fields_) {
    if (std::ranges::count(kLabelNames, entry.name) > 0) names.push_back(entry.name);
  }
  return names;
}

// The engine requires this section, though it locates nothing in text.
void Builder::writeLocator(ConfigurationWriter& writer) const {
  writer.beginSection(L"MRZLocator")
      .integer(L"StandardSizeID", -1)
      .parameter(L"MinMRZContrast", L"float", L"0.25")
      .parameter(L"MRZHeightRegion", L"float", L"0.50")
      .parameter(L"DocumentHeight", L"float", L"54.75")
      .parameter(L"DocumentWidth", L"float", L"86.35")
      .integer(L"NumberLines", static_cast<int>(lines_))
      .endSection();
}

void Builder::writeParser(ConfigurationWriter& writer) const {
  writer.beginSection(L"MRZParser")
      .integer(L"NumberLines", static_cast<int>(lines_))
      .integer(L"NumberCharacters", static_cast<int>(characters_));
  if (compositeForAllFields_) writer.flag(L"IsCompositeChecksumAllFields", true);

  for (size_t line = 0; line < lines_; ++line) {
    Names names, splits, types;
    for (const Entry& entry : fields_) {
      if (entry.range.line != line) continue;
      names.push_back(entry.name);
      splits.push_back(std::to_wstring(entry.split.first) + L',' +
                       std::to_wstring(entry.split.second));
      types.push_back(entry.type);
    }
    const std::wstring index = std::to_wstring(line);
    writer.list(L"FieldNames" + index, names)
        .list(L"FieldPosition" + index, splits)
        .list(L"FieldType" + index, types);
  }
  writer.list(L"CompositeCheckSum0", compositeFieldNames_).endSection();
}

Builder::Names Builder::uncheckedFieldNames() const {
  Names names;
  for (const Entry& entry : fields_) {
    const bool isChecked = compositeForAllFields_ ||
                           std::ranges::count(compositeFieldNames_, entry.name) > 0 ||
                           find(entry.name + L"CheckDigit") != nullptr;
    if (!isChecked) names.push_back(entry.name);
  }
  return names;
}

Builder::Range Builder::range(const std::wstring& name) const {
  const Entry* entry = find(name);
  if (entry == nullptr) throw std::exception();
  return entry->range;
}

const Builder::Entry* Builder::find(const std::wstring& name) const {
  const auto entry = std::ranges::find(fields_, name, &Entry::name);
  return entry != fields_.end() ? &*entry : nullptr;
}

}  // namespace tavex::jnx::quick_extractor
