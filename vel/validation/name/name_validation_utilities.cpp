#include "vel/validation/name/name_validation_utilities.h"

#include <algorithm>
#include <span>

#include "jnx/utilities/letters.h"

namespace tavex::vel::validation::NameValidationUtilities {
namespace {

using jnx::utilities::isUpper;
using jnx::utilities::toUpper;

constexpr std::wstring_view kTitles[] = {L"MR", L"MS", L"MRS", L"MISS"};
constexpr std::wstring_view kLatinAmericanTitles[] = {L"DON", L"DONA"};
constexpr std::wstring_view kSuffixes[] = {L"SR",     L"SNR", L"SENIOR", L"JR",  L"JNR",
                                           L"JUNIOR", L"I",   L"II",     L"III", L"IV",
                                           L"1ST",    L"2ND", L"3RD",    L"4TH"};
constexpr std::wstring_view kLatinAmericanSuffixes[] = {L"FILHO", L"HIJO"};
constexpr std::wstring_view kPrefixes[] = {
    L"AL",  L"BEN", L"BIN",  L"BINT",  L"DA",  L"DAS", L"DE",  L"LA", L"LAS",
    L"LOS", L"DEL", L"DELA", L"DEN",   L"DI",  L"DO",  L"DOS", L"DU", L"EL",
    L"IBN", L"O",   L"SAN",  L"SANTO", L"VAN", L"DER", L"VON"};

bool isListed(std::wstring_view word, std::span<const std::wstring_view> list) {
  return std::ranges::find(list, toUpper(word)) != list.end();
}

}  // namespace

bool getIsTitle(std::wstring_view word, bool isLatinAmerica) {
  return isListed(word, kTitles) || (isLatinAmerica && isListed(word, kLatinAmericanTitles));
}

bool getIsSuffix(std::wstring_view word, bool isLatinAmerica) {
  return isListed(word, kSuffixes) || (isLatinAmerica && isListed(word, kLatinAmericanSuffixes));
}

bool getIsPrefix(std::wstring_view word) { return isListed(word, kPrefixes); }

bool getIsPotentiallyValid(std::wstring_view value, bool isOptional) {
  if (value.empty()) return isOptional;
  return std::ranges::all_of(value, [](wchar_t c) { return c == L' ' || isUpper(toUpper(c)); });
}

}  // namespace tavex::vel::validation::NameValidationUtilities
