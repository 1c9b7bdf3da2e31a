#include "field_harvest/recognition/field_texts.h"

#include <algorithm>
#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/split.hpp>
#include <unordered_set>

#include "field_harvest/common/names.h"

namespace tavex::field_harvest::recognition {
namespace {

std::vector<std::wstring> words(const std::wstring& text) {
  std::vector<std::wstring> split;
  boost::algorithm::split(split, text, [](wchar_t c) { return c == L' '; });
  return split;
}

FieldRegion regionFor(const ocr_engine::configuration::FieldConfiguration& configuration,
                      const OcrRectangle& rectangle) {
  return {configuration.fieldName, configuration.configurationName, configuration.templateName,
          rectangle};
}

}  // namespace

bool listsArabic(const std::wstring& configurationName) {
  const std::vector<std::wstring> languages =
      ocr_engine::configuration::parseConfigurationName(configurationName).languages;
  return std::ranges::find(languages, names::kArabic) != languages.end();
}

std::wstring reverseWords(const std::wstring& text) {
  std::vector<std::wstring> split = words(text);
  std::ranges::reverse(split);
  return boost::algorithm::join(split, L" ");
}

std::wstring repairArabicArticle(const std::wstring& text) {
  std::vector<std::wstring> split = words(text);
  if (std::ranges::find(split, L"AI") == split.end()) return text;
  std::ranges::replace(split, std::wstring(L"AI"), std::wstring(L"Al"));
  return boost::algorithm::join(split, L" ");
}

std::vector<FieldRegion> regionsOf(const FieldConfigurations& configurations) {
  std::vector<FieldRegion> regions;
  for (const auto& configuration : configurations) regions.push_back(regionFor(configuration, {}));
  return regions;
}

std::vector<FieldRegion> regionsAt(const FieldConfigurations& configurations,
                                   const std::vector<OcrField>& fields) {
  std::vector<FieldRegion> regions;
  for (const auto& configuration : configurations) {
    for (const OcrField& field : fields) {
      if (field.label == configuration.fieldName) {
        regions.push_back(regionFor(configuration, field.rectangle));
      }
    }
  }
  return regions;
}

FieldConfigurations withoutFieldsOf(const FieldConfigurations& configurations,
                                    const std::vector<OcrField>& fields) {
  std::unordered_set<std::wstring> labels;
  for (const OcrField& field : fields) labels.insert(field.label);
  FieldConfigurations rest;
  std::ranges::copy_if(configurations, std::back_inserter(rest), [&](const auto& configuration) {
    return !labels.contains(configuration.fieldName);
  });
  return rest;
}

}  // namespace tavex::field_harvest::recognition
