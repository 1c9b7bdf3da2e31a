// Tesseract's language strings for configuration names, and the clean-up of the text it returns.
#pragma once

#include <string>
#include <vector>

#include "field_harvest/interfaces/records.h"

namespace tavex::field_harvest::ocr_engine::tvx_tesseract {

inline constexpr wchar_t kArabicNumberCode[] = L"ara_number";

// The code of a language name, such as "eng" for English; empty for a language without one.
std::wstring tesseractLanguageCode(const std::wstring& language);

// The codes of the name's languages joined by "+", an unknown language giving an empty code.
// Empty for a name without languages; fails as parseConfigurationName does.
std::wstring tesseractLanguages(const std::wstring& configurationName);

// When the name lists Greek, each precomposed Greek letter becomes its base letter and every
// U+0342 goes. Fails as parseConfigurationName does.
void normalizeGreek(const std::wstring& configurationName, std::vector<OcrElement>& elements);

// Removes U+200E, U+200F and U+0000 from every token.
void removeDirectionMarks(std::vector<OcrElement>& elements);

// Removes line feeds and U+0000 from the end of every token.
void removeTrailingLineEnds(std::vector<OcrElement>& elements);

}  // namespace tavex::field_harvest::ocr_engine::tvx_tesseract
