/*
 * Checks case mapping and classes of wide characters in several scripts, and the edit distance
 * between two strings. The case tests use one upper and one lower string that match position by
 * position, so each direction is checked against the other.
 */
#include "jnx/utilities/letters.h"

#include <gtest/gtest.h>

#include "jnx/utilities/edit_distance.h"

namespace tavex::jnx::utilities {
namespace {

TEST(Letters, ChangeCaseInEveryScript) {
  // @ and [ lie just outside A to Z, and × lies among the accented Latin letters, so they expose
  // ranges that are too wide.
  const std::wstring upper = L"AZÄÞŁŸŽȘẤΩЖЁ@[×1中";
  const std::wstring lower = L"azäþłÿžșấωжё@[×1中";
  EXPECT_EQ(toUpper(lower), upper);
  EXPECT_EQ(toLower(upper), lower);
  EXPECT_EQ(toUpper(upper), upper);
  // One character maps to one character, so ß stays. Dotless ı and dotted İ map to plain letters
  // and do not come back.
  EXPECT_EQ(toUpper(L"ßı"), L"ßI");
  EXPECT_EQ(toLower(L'İ'), L'i');
  EXPECT_TRUE(equalsIgnoringCase(L"Hägg", L"HÄGG"));
  EXPECT_FALSE(equalsIgnoringCase(L"Hägg", L"HAGG"));
}

TEST(Letters, AreClassified) {
  // Chinese and Arabic letters have no case, a no-break space is not a space, and values outside
  // Unicode, even negative ones, belong to no class.
  const std::pair<std::wstring, std::string> cases[] = {
      {L"AÉĽЖ", "letter upper "}, {L"zßľж", "letter lower "}, {L"中ا", "letter "},
      {L" \t\u2003", "space "},   {L"7-×\u00A0", ""},         {{-1, 0, 0x7FFFFFFF}, ""},
  };
  for (const auto& [characters, classes] : cases) {
    for (wchar_t c : characters) {
      EXPECT_EQ(std::string(isLetter(c) ? "letter " : "") + (isUpper(c) ? "upper " : "") +
                    (isLower(c) ? "lower " : "") + (isSpace(c) ? "space " : ""),
                classes)
          << static_cast<int>(c);
    }
  }
}

TEST(EditDistance, CountsEachEditOnce) {
  // FLAW becomes LAWN by dropping F and adding N. Swapping two letters counts as two edits.
  const std::tuple<std::string, std::string, uint32_t> cases[] = {
      {"", "", 0}, {"", "DOG", 3}, {"FLAW", "LAWN", 2}, {"kitten", "sitting", 3}, {"ab", "ba", 2}};
  for (const auto& [first, second, distance] : cases) {
    EXPECT_EQ(editDistance(first, second), distance);
    EXPECT_EQ(editDistance(second, first), distance);
  }
}

}  // namespace
}  // namespace tavex::jnx::utilities
