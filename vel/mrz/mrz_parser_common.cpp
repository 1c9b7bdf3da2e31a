#include "vel/mrz/mrz_parser_common.h"

#include <algorithm>
#include <utility>

#include "vel/mrz/countries.h"

namespace tavex::vel::mrz {
namespace {

using Codes = std::array<std::wstring, MRZParserCommon::kCountryCount>;

// One code of each country, in the order of `sortKey`.
template <typename Code, typename SortKey>
Codes codesOf(Code code, SortKey sortKey) {
  std::array<Country, MRZParserCommon::kCountryCount> sorted;
  std::ranges::copy(countries(), sorted.begin());
  std::ranges::sort(sorted, {}, sortKey);
  Codes codes;
  std::ranges::transform(sorted, codes.begin(),
                         [code](const Country& country) { return std::wstring(country.*code); });
  return codes;
}

}  // namespace

const Codes MRZParserCommon::CountryCodes2 = codesOf(&Country::alpha2, &Country::name);
const Codes MRZParserCommon::CountryCodes3 = codesOf(&Country::alpha3, &Country::alpha3);
const std::array<std::wstring, 18> MRZParserCommon::CountryCodes3E = {
    L"TMP", L"FXX", L"D",   L"ANT", L"NTZ", L"ROM", L"GBD", L"GBN", L"GBO",
    L"GBP", L"GBS", L"ZAR", L"UNO", L"UNA", L"XXA", L"XXB", L"XXC", L"XXX"};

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

bool MRZParserCommon::checkCountryValid(std::wstring_view code) {
  const auto holds = [code](const auto& table) { return std::ranges::count(table, code) > 0; };
  return holds(CountryCodes2) || holds(CountryCodes3) || holds(CountryCodes3E);
}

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
