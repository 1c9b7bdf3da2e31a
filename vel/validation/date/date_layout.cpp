/*
 * Derives the shape of a date from two constant tables: one lists the parts of each format, the
 * other the width, character roles, pattern and punctuation of each part. The constructor lays
 * these out as a written and a stripped sequence of roles, and the methods then check, read, pad
 * or punctuate a value against them. No method changes a layout once it is built.
 */
#include "vel/validation/date/date_layout.h"

#include <algorithm>
#include <span>

#include "jnx/utilities/letters.h"
#include "vel/validation/date/date_validation_engine.h"

namespace tavex::vel::validation {
namespace {

using enum DatePart;
using enum CharMeaning;
using jnx::utilities::isDigit;

// Parts that a format does not list are kNone, so YYYY holds one part followed by two kNone.
constexpr DateFormat kFormats[] = {
    {L"MMDDYY", {kMonth, kDay, kShortYear}},
    {L"MMDDYYYY", {kMonth, kDay, kYear}},
    {L"DDMMYY", {kDay, kMonth, kShortYear}},
    {L"DDMMYYYY", {kDay, kMonth, kYear}},
    {L"MMMDDYY", {kMonthName, kDay, kShortYear}},
    {L"MMMDDYYYY", {kMonthName, kDay, kYear}},
    {L"MMMDDcYYYY", {kMonthName, kDayAndComma, kYear}},
    {L"DDMMMYY", {kDay, kMonthName, kShortYear}},
    {L"DDMMMYYYY", {kDay, kMonthName, kYear}},
    {L"DDMMMxMMMYY", {kDay, kDoubleMonthName, kShortYear}},
    {L"DDMMMxMMMYYYY", {kDay, kDoubleMonthName, kYear}},
    {L"YYMMDD", {kShortYear, kMonth, kDay}},
    {L"YYYYMMDD", {kYear, kMonth, kDay}},
    {L"YYYYMMMDD", {kYear, kMonthName, kDay}},
    {L"MMYYYY", {kMonth, kYear}},
    {L"YYYY", {kYear}},
};

using Engine = DateValidationEngine;

struct PartShape {
  std::span<const CharMeaning> meanings() const { return std::span(roles).first(length); }

  DatePart part;
  size_t length;  // Stripped.
  // Roles that a row leaves out are Separator, the enum's zero, which covers the last four
  // characters of "JAN/ENE".
  std::array<CharMeaning, 7> roles;
  std::wstring_view regex;  // Empty for month names, whose pattern is the language's.
  std::wstring_view punctuation;
  bool isPadded = false;
};

constexpr PartShape kShapes[] = {
    {kDay, 2, {Day1, Day2}, Engine::REGEX_SNIPPET_DD, L"", true},
    {kDayAndComma, 2, {Day1, Day2}, Engine::REGEX_SNIPPET_DD, L",", true},
    {kMonth, 2, {Month1, Month2}, Engine::REGEX_SNIPPET_MM, L"", true},
    {kMonthName, 3, {MonthLetter1, MonthLetter2, MonthLetter3}},
    {kDoubleMonthName, 7, {MonthLetter1, MonthLetter2, MonthLetter3}},
    {kShortYear, 2, {ShortYear1, ShortYear2}, Engine::REGEX_SNIPPET_YY},
    {kYear, 4, {Year1, Year2, Year3, Year4}, Engine::REGEX_SNIPPET_YYYY},
};

// Each part but kNone has a row, so the unchecked dereference holds as long as kNone is not
// passed; a new part needs a row too.
const PartShape& shapeOf(DatePart part) {
  return *std::ranges::find(kShapes, part, &PartShape::part);
}

// Relies on the order of CharMeaning, where the three month letters stand together.
bool holdsDigit(CharMeaning meaning) {
  return meaning != Separator && (meaning < MonthLetter1 || meaning > MonthLetter3);
}

}  // namespace

const DateFormat* DateFormat::find(std::wstring_view name) {
  const auto* format = std::ranges::find(kFormats, name, &DateFormat::name);
  return format == std::end(kFormats) ? nullptr : format;
}

// With a space, MMMDDcYYYY gives 12 written roles for "JAN 05, 2020", 9 stripped ones, and
// separator positions 3 and 7. The comma at 6 has the role Separator but is no separator position,
// so a repair of the separators does not overwrite it.
DateLayout::DateLayout(const DateFormat& format, wchar_t separator)
    : parts_(format.parts.begin(), std::ranges::find(format.parts, kNone)), separator_(separator) {
  for (DatePart part : parts_) {
    if (separator_ && !written_.empty()) {
      separatorPositions_.push_back(written_.size());
      written_.push_back(Separator);
    }
    const PartShape& shape = shapeOf(part);
    for (CharMeaning meaning : shape.meanings()) {
      stripped_.push_back(meaning);
      written_.push_back(meaning);
    }
    if (!shape.punctuation.empty()) written_.push_back(Separator);
  }
}

bool DateLayout::has(DatePart part) const { return std::ranges::count(parts_, part) > 0; }

bool DateLayout::fits(std::wstring_view value) const {
  return std::ranges::equal(value, written_, [](wchar_t character, CharMeaning meaning) {
    return isDigit(character) || !holdsDigit(meaning);
  });
}

std::wstring DateLayout::read(std::wstring_view value, CharMeaning first, CharMeaning last) const {
  std::wstring characters;
  // Indexes `value` by the written roles, so a shorter value would be read past its end.
  for (size_t i = 0; i < written_.size(); ++i) {
    if (written_[i] >= first && written_[i] <= last) characters += value[i];
  }
  return characters;
}

std::optional<std::wstring> DateLayout::pad(std::wstring_view value) const {
  if (std::ranges::count(value, separator_) != std::ssize(separatorPositions_)) return std::nullopt;

  std::wstring padded(value);
  size_t start = 0;
  for (DatePart part : parts_) {
    size_t end = std::min(padded.find(separator_, start), padded.size());
    const PartShape& shape = shapeOf(part);
    const bool hasOneCharacter = end - start == 1 + shape.punctuation.size();
    // For MM/DD/YYYY "1/5/2020" grows to "01/5/2020" and then to "01/05/2020". The length test
    // stops the padding once the written length is reached.
    if (shape.isPadded && hasOneCharacter && padded.size() < written_.size()) {
      padded.insert(start, 1, L'0');
      ++end;
    }
    start = end + 1;
  }
  return padded;
}

std::wstring DateLayout::joinMonthNames(std::wstring value) const {
  if (!has(kDoubleMonthName)) return value;

  constexpr size_t kEndOfFirstName = 5;
  constexpr size_t kShortestWholeValue = 10;  // "05JANENE20"
  // Tested first because 11 characters would also pass the next test: "05JAENE2020" becomes
  // "05JA?/ENE2020", while "05JANENE2020" becomes "05JAN/ENE2020".
  if (has(kYear) && value.size() + 2 == stripped_.size()) {
    value.insert(kEndOfFirstName - 1, L"?/");  // Taken for a first name of two letters.
  } else if (value.size() >= kShortestWholeValue) {
    value.insert(kEndOfFirstName, L"/");
  }
  return value;
}

std::wstring DateLayout::punctuate(std::wstring_view stripped) const {
  std::wstring value;
  for (DatePart part : parts_) {
    if (separator_ && !value.empty()) value += separator_;
    const PartShape& shape = shapeOf(part);
    // Needs a value of the full stripped length, since removing a longer prefix than is left is
    // undefined.
    value.append(stripped.substr(0, shape.length)).append(shape.punctuation);
    stripped.remove_prefix(shape.length);
  }
  return value;
}

std::wstring DateLayout::regex(std::wstring_view separatorRegex, std::wstring_view monthRegex,
                               std::wstring_view doubleMonthRegex) const {
  std::wstring pattern;
  for (DatePart part : parts_) {
    if (!pattern.empty()) pattern += separatorRegex;
    // Month names have no pattern in their shape, so the last append adds nothing for them.
    if (part == kMonthName) pattern += monthRegex;
    if (part == kDoubleMonthName) pattern += doubleMonthRegex;
    pattern.append(shapeOf(part).regex).append(shapeOf(part).punctuation);
  }
  return pattern;
}

bool isIso8601Form(std::wstring_view value) {
  // Each X of the shape takes a digit or an X, so "2020-XX-05" passes.
  return std::ranges::equal(value, std::wstring_view(L"XXXX-XX-XX"), [](wchar_t c, wchar_t shape) {
    return c == shape || (shape == L'X' && isDigit(c));
  });
}

}  // namespace tavex::vel::validation
