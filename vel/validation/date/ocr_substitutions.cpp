// The digits that OCR misreads as letters or as other digits, by their place in a date.

#include <span>
#include <string_view>

#include "vel/validation/date/date_validation_engine.h"

namespace tavex::vel::validation {
namespace {

// Each row is a digit followed by all that is taken for it. Together the rows of a table hold
// every ASCII letter and digit once.
using Rows = std::span<const std::wstring_view>;

constexpr std::wstring_view kFirstDayDigits[] = {
    L"068ACDEFGMNOPQRUVWXYabcdegmnopqrsuvwxy",
    L"19IJKLTfhijklt",
    L"2457SZz",
    L"3BH",
};
constexpr std::wstring_view kAnyDigits[] = {
    L"0CDFMNOQUVWYacdegmnopuvwy",
    L"1IJKLTfhijklt",
    L"2XZxz",
    L"3",
    L"4",
    L"5RSrs",
    L"6Gb",
    L"7",
    L"8ABEH",
    L"9Pq",
};
constexpr std::wstring_view kFirstMonthDigits[] = {
    L"023568ABCDEFGHMNOPQRSUVWXYZabcdegmnopqrsuvwxyz",
    L"1479IJKLTfhijklt",
};
constexpr std::wstring_view kFirstYearDigits[] = {
    L"19IJKLTbdfhijklpqrt",
    L"20345678ABCDEFGHMNOPQRSUVWXYZacegmnosuvwxyz",
};
constexpr std::wstring_view kSecondYearDigits[] = {
    L"02568ABCDEGMNOQRSUVWXYZacegmnopqrsuvwxyz",
    L"91347FHIJKLPTbdfhijklt",
};

DateValidationEngine::Substitutions tableOf(Rows rows) {
  DateValidationEngine::Substitutions table;
  for (std::wstring_view row : rows) {
    for (wchar_t misread : row) table[misread] = row.front();
  }
  return table;
}

}  // namespace

DateValidationEngine::Substitutions DateValidationEngine::getSubstitutions_DD1() {
  return tableOf(kFirstDayDigits);
}

DateValidationEngine::Substitutions DateValidationEngine::getSubstitutions_AnyDigit() {
  return tableOf(kAnyDigits);
}

DateValidationEngine::Substitutions DateValidationEngine::getSubstitutions_MM1() {
  return tableOf(kFirstMonthDigits);
}

DateValidationEngine::Substitutions DateValidationEngine::getSubstitutions_YYYY1() {
  return tableOf(kFirstYearDigits);
}

DateValidationEngine::Substitutions DateValidationEngine::getSubstitutions_YYYY2() {
  return tableOf(kSecondYearDigits);
}

void DateValidationEngine::initializeSubstitutions() {
  for (size_t meaning = 0; meaning < kCharMeaningCount; ++meaning) {
    switch (static_cast<CharMeaning>(meaning)) {
      case CharMeaning::Separator:
      case CharMeaning::MonthLetter1:
      case CharMeaning::MonthLetter2:
      case CharMeaning::MonthLetter3:
        substitutions_[meaning] = {};
        break;
      case CharMeaning::Day1:
        substitutions_[meaning] = getSubstitutions_DD1();
        break;
      case CharMeaning::Month1:
        substitutions_[meaning] = getSubstitutions_MM1();
        break;
      case CharMeaning::Year1:
        substitutions_[meaning] = getSubstitutions_YYYY1();
        break;
      case CharMeaning::Year2:
        substitutions_[meaning] = getSubstitutions_YYYY2();
        break;
      default:
        substitutions_[meaning] = getSubstitutions_AnyDigit();
    }
  }
}

}  // namespace tavex::vel::validation
