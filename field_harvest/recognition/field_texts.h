// The text rules of field recognition under Arabic configurations, and the region lists that the
// recogniser hands its engines.
#pragma once

#include <string>
#include <vector>

#include "field_harvest/common/document_records.h"
#include "field_harvest/engines/ocr_configuration.h"

namespace tavex::field_harvest::recognition {

// Whether the name's languages hold "Arabic" itself. Fails as parseConfigurationName does.
bool listsArabic(const std::wstring& configurationName);

// The words between single spaces in reverse order; adjacent spaces keep an empty word.
std::wstring reverseWords(const std::wstring& text);

// Every word "AI" becomes "Al", the article that a reader takes for capitals.
std::wstring repairArabicArticle(const std::wstring& text);

using FieldConfigurations = std::vector<ocr_engine::configuration::FieldConfiguration>;

// One region per configuration, with no location.
std::vector<FieldRegion> regionsOf(const FieldConfigurations& configurations);
// One region per field whose label is a configuration's field name, at that field's place.
std::vector<FieldRegion> regionsAt(const FieldConfigurations& configurations,
                                   const std::vector<OcrField>& fields);
// The configurations whose field name no field has as its label.
FieldConfigurations withoutFieldsOf(const FieldConfigurations& configurations,
                                    const std::vector<OcrField>& fields);

}  // namespace tavex::field_harvest::recognition
