#include "vel/validation/date/ocr_substitutions.h"

#include <span>
#include <string_view>

namespace tavex::vel::validation {
namespace {

// Each row is a digit followed by all that is taken for it.
using Substitutions = std::span<const std::wstring_view>;

constexpr std::wstring_view kSubstitutions_DD1[] = {
    L"068ACDEFGMNOPQRUVWXYabcdegmnopqrsuvwxy",
    L"19IJKLTfhijklt",
    L"2457SZz",
    L"3BH",
};
constexpr std::wstring_view kSubstitutions_AnyDigit[] = {
    L"0CDFMNOQUVWYacdegmnopuvwy", L"1IJKLTfhijklt", L"2XZxz", L"5RSrs", L"6Gb", L"8ABEH", L"9Pq",
};
constexpr std::wstring_view kSubstitutions_MM1[] = {
    L"023568ABCDEFGHMNOPQRSUVWXYZabcdegmnopqrsuvwxyz",
    L"1479IJKLTfhijklt",
};
constexpr std::wstring_view kSubstitutions_YYYY1[] = {
    L"19IJKLTbdfhijklpqrt",
    L"20345678ABCDEFGHMNOPQRSUVWXYZacegmnosuvwxyz",
};
constexpr std::wstring_view kSubstitutions_YYYY2[] = {
    L"02568ABCDEGMNOQRSUVWXYZacegmnopqrsuvwxyz",
    L"91347FHIJKLPTbdfhijklt",
};

Substitutions substitutionsFor(CharMeaning meaning) {
  using enum CharMeaning;
  switch (meaning) {
    case kSeparator:
    case kMonthLetter1:
    case kMonthLetter2:
    case kMonthLetter3:
      return {};
    case kDay1:
      return kSubstitutions_DD1;
    case kMonth1:
      return kSubstitutions_MM1;
    case kYear1:
      return kSubstitutions_YYYY1;
    case kYear2:
      return kSubstitutions_YYYY2;
    default:
      return kSubstitutions_AnyDigit;
  }
}

}  // namespace

wchar_t substituteMisreadDigit(CharMeaning meaning, wchar_t character) {
  for (std::wstring_view row : substitutionsFor(meaning)) {
    if (row.find(character) != std::wstring_view::npos) return row.front();
  }
  return character;
}

}  // namespace tavex::vel::validation
