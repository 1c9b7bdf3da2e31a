// The sixteen date formats, and what a value of one looks like character by character.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavex::vel::validation {

enum class DatePart {
  kNone,
  kDay,
  kDayAndComma,
  kMonth,
  kMonthName,
  kDoubleMonthName,  // Two languages, as in "JAN/ENE". Only the first name is read.
  kShortYear,
  kYear,
};

// The role of one character. Separator is also that of anything else that says nothing: a comma,
// or the second of two month names.
enum class CharMeaning {
  Separator,
  Day1,
  Day2,
  Month1,
  Month2,
  MonthLetter1,
  MonthLetter2,
  MonthLetter3,
  ShortYear1,
  ShortYear2,
  Year1,
  Year2,
  Year3,
  Year4,
};
inline constexpr size_t kCharMeaningCount = static_cast<size_t>(CharMeaning::Year4) + 1;

struct DateFormat {
  // The format with this configuration text, or null.
  static const DateFormat* find(std::wstring_view name);

  std::wstring_view name;
  std::array<DatePart, 3> parts;
};

// A format with its separator. A value is "written" as in "JAN 05, 2020", and "stripped" without
// the separators and the comma, as in "JAN052020".
class DateLayout {
 public:
  // A `separator` of 0 lets the parts follow each other directly.
  DateLayout(const DateFormat& format, wchar_t separator);

  wchar_t separator() const { return separator_; }
  bool has(DatePart part) const;

  // The role of each character of a value. Their count is the length that it must have.
  const std::vector<CharMeaning>& writtenMeanings() const { return written_; }
  const std::vector<CharMeaning>& strippedMeanings() const { return stripped_; }
  // In a written value.
  const std::vector<size_t>& separatorPositions() const { return separatorPositions_; }

  // Whether `value` has the written length, and digits wherever digits belong.
  bool fits(std::wstring_view value) const;

  // The characters whose roles run from `first` to `last`, of a value of the written length.
  std::wstring read(std::wstring_view value, CharMeaning first, CharMeaning last) const;

  // `value` with a zero before a one-character day or month, as long as it is too short. Nothing
  // unless it holds exactly the layout's separators.
  std::optional<std::wstring> pad(std::wstring_view value) const;

  // A value stripped to its letters and digits, with the "/" between two month names put back.
  std::wstring joinMonthNames(std::wstring stripped) const;

  // The written form of a value of the stripped length.
  std::wstring punctuate(std::wstring_view stripped) const;

  // The pattern of a written value, from those of a separator, of one month name and of two.
  std::wstring regex(std::wstring_view separatorRegex, std::wstring_view monthRegex,
                     std::wstring_view doubleMonthRegex) const;

 private:
  std::vector<DatePart> parts_;
  wchar_t separator_;
  std::vector<CharMeaning> written_;
  std::vector<CharMeaning> stripped_;
  std::vector<size_t> separatorPositions_;
};

// Whether `value` is year-month-day as the date engine writes it, with X for the unknown parts.
bool isIso8601Form(std::wstring_view value);

}  // namespace tavex::vel::validation
