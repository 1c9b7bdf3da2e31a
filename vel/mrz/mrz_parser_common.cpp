#include "vel/mrz/mrz_parser_common.h"

#include <algorithm>
#include <utility>

#include "vel/mrz/countries.h"

namespace tavex::vel::mrz {

int MRZParserCommon::CheckDigit(std::wstring_view text) {
  constexpr int kWeights[] = {7, 3, 1};
  int digit = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    digit = (digit + LookupDigitValue(text[i]) * kWeights[i % std::size(kWeights)]) % 10;
  }
  return digit;
}

int MRZParserCommon::LookupDigitValue(wchar_t character) {
  if (character >= L'0' && character <= L'9') return character - L'0';
  if (character >= L'A' && character <= L'Z') return character - L'A' + 10;
  return 0;
}

std::wstring MRZParserCommon::correctDigitsOCRError(std::wstring text) {
  for (wchar_t& character : text) {
    if (character == L'I') character = L'1';
    if (character == L'S' || character == L's') character = L'5';
  }
  return withZerosForOs(std::move(text));
}

bool MRZParserCommon::checkCountryValid(std::wstring_view code) { return isCountryCode(code); }

std::wstring TrimEnd(std::wstring_view text, wchar_t character) {
  while (text.ends_with(character)) text.remove_suffix(1);
  return std::wstring(text);
}

std::wstring withZerosForOs(std::wstring text) {
  std::ranges::replace(text, L'O', L'0');
  std::ranges::replace(text, L'o', L'0');
  return text;
}

std::wstring lineLabel(size_t line) { return L"MRZ" + std::to_wstring(line + 1); }

}  // namespace tavex::vel::mrz
