/*
 * Turns the languages of a configuration name into Tesseract's codes, and edits recognised tokens
 * in place. The clean-up functions change only the text: elements keep their number, order,
 * rectangles and confidence, even when a token ends up empty.
 */
#include "field_harvest/engines/tesseract_text.h"

#include <algorithm>
#include <boost/algorithm/string/join.hpp>
#include <string_view>

#include "field_harvest/common/names.h"
#include "field_harvest/engines/ocr_configuration.h"

namespace tavex::field_harvest::ocr_engine::tvx_tesseract {
namespace {

struct LanguageCode {
  std::wstring_view language;
  std::wstring_view code;
};
constexpr LanguageCode kLanguageCodes[] = {
    {names::kEnglish, L"eng"},     {names::kRussian, L"rus"},
    {names::kChinese, L"chi_sim"}, {names::kGreek, L"grc"},
    {names::kArabic, L"ara"},      {names::kArabicNumber, kArabicNumberCode},
    {names::kHungarian, L"hun"},   {names::kJapanese, L"jpn"},
};

struct GreekBaseLetter {
  wchar_t letter;
  wchar_t base;
};
#include "field_harvest/engines/greek_base_letters.inc"

constexpr wchar_t kCombiningPerispomeni = L'\u0342';
constexpr wchar_t kLeftToRightMark = L'\u200E';
constexpr wchar_t kRightToLeftMark = L'\u200F';

wchar_t baseLetterOf(wchar_t character) {
  // The binary search needs the included table sorted by ascending letter; an entry out of order
  // could be missed. The end is tested first because a character above the last letter leaves
  // nothing to dereference.
  const auto* found =
      std::ranges::lower_bound(kGreekBaseLetters, character, {}, &GreekBaseLetter::letter);
  return found != std::end(kGreekBaseLetters) && found->letter == character ? found->base
                                                                            : character;
}

}  // namespace

std::wstring tesseractLanguageCode(const std::wstring& language) {
  const auto* found = std::ranges::find(kLanguageCodes, language, &LanguageCode::language);
  return found != std::end(kLanguageCodes) ? std::wstring(found->code) : std::wstring();
}

std::wstring tesseractLanguages(const std::wstring& configurationName) {
  std::vector<std::wstring> codes;
  for (const std::wstring& language :
       configuration::parseConfigurationName(configurationName).languages) {
    // An unknown language keeps its place as an empty code: English followed by an unknown one
    // gives "eng+".
    codes.push_back(tesseractLanguageCode(language));
  }
  return boost::algorithm::join(codes, L"+");
}

void normalizeGreek(const std::wstring& configurationName, std::vector<OcrElement>& elements) {
  const std::vector<std::wstring> languages =
      configuration::parseConfigurationName(configurationName).languages;
  // Other names leave the text untouched, so accented Greek letters survive in a reading that did
  // not ask for Greek.
  if (std::ranges::find(languages, names::kGreek) == languages.end()) return;
  for (OcrElement& element : elements) {
    std::ranges::transform(element.token, element.token.begin(), baseLetterOf);
    // The mark is a character of its own after its letter, so the one-for-one mapping above cannot
    // drop it. Erasing it shortens the token.
    std::erase(element.token, kCombiningPerispomeni);
  }
}

void removeDirectionMarks(std::vector<OcrElement>& elements) {
  for (OcrElement& element : elements) {
    std::erase_if(element.token, [](wchar_t character) {
      return character == kLeftToRightMark || character == kRightToLeftMark || character == 0;
    });
  }
}

// Stops at the first other character from the end: "12\n\n" becomes "12", while the line feed
// inside "1\n2" stays.
void removeTrailingLineEnds(std::vector<OcrElement>& elements) {
  for (OcrElement& element : elements) {
    std::wstring& token = element.token;
    while (!token.empty() && (token.back() == L'\n' || token.back() == 0)) token.pop_back();
  }
}

}  // namespace tavex::field_harvest::ocr_engine::tvx_tesseract
