/*
 * Answers questions about letter case and character class from sorted tables of character runs.
 * Every lookup goes through findRun(): the class tests ask only whether some run holds the
 * character, while the case mappings add that run's offset to it. Text is mapped character by
 * character, so a result is as long as its source.
 */
#include "jnx/utilities/letters.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace tavex::jnx::utilities {
namespace {

// Every `step`-th character from `first` to `last`. A table holds runs in order, without overlap.
struct Run {
  int32_t first;
  int32_t last;
  int32_t step;
  int32_t offset;  // To the character's other case.
};

#include "jnx/utilities/letter_tables.inc"

// The search takes the first run whose last character is not below the code, so it depends on
// ascending runs; the table must not be empty, since front() is read first. A code in a gap
// between runs or steps is refused afterwards: a run from 256 with step 2 does not hold 259, as 3
// % 2 is 1.
const Run* findRun(std::span<const Run> table, wchar_t character) {
  const auto code = static_cast<int32_t>(character);
  // Nearly all text is ASCII, whose runs come first.
  const auto run = code <= table.front().last
                       ? table.begin()
                       : std::ranges::lower_bound(table, code, {}, &Run::last);
  const bool holds =
      run != table.end() && code >= run->first && (code - run->first) % run->step == 0;
  return holds ? &*run : nullptr;
}

wchar_t mapped(std::span<const Run> table, wchar_t character) {
  const Run* run = findRun(table, character);
  return run != nullptr ? character + run->offset : character;
}

std::wstring mapped(std::span<const Run> table, std::wstring_view text) {
  std::wstring result(text);
  for (wchar_t& character : result) character = mapped(table, character);
  return result;
}

}  // namespace

wchar_t toUpper(wchar_t character) { return mapped(kToUpper, character); }
wchar_t toLower(wchar_t character) { return mapped(kToLower, character); }
std::wstring toUpper(std::wstring_view text) { return mapped(kToUpper, text); }
std::wstring toLower(std::wstring_view text) { return mapped(kToLower, text); }

// Texts of different lengths are never equal, since characters are compared one for one.
bool equalsIgnoringCase(std::wstring_view first, std::wstring_view second) {
  return std::ranges::equal(first, second,
                            [](wchar_t a, wchar_t b) { return toUpper(a) == toUpper(b); });
}

bool isUpper(wchar_t character) { return findRun(kUpperCase, character) != nullptr; }
bool isLower(wchar_t character) { return findRun(kLowerCase, character) != nullptr; }
bool isLetter(wchar_t character) { return findRun(kLetters, character) != nullptr; }
bool isSpace(wchar_t character) { return findRun(kSpaces, character) != nullptr; }

}  // namespace tavex::jnx::utilities
