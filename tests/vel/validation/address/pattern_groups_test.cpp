/*
 * Checks the regular expression wrapper: group texts and positions, whole match against search,
 * and the behaviour on very long input. Positions count from the start of the searched text, and
 * end lies one behind the last character.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "vel/validation/engines/pattern.h"

namespace tavex::vel::validation {
namespace {

TEST(PatternGroups, GiveTextsAndPositions) {
  const Pattern pattern(L"(\\d+)(X)?-(\\d+)");
  const auto whole = pattern.matchWhole(L"12-345");
  ASSERT_TRUE(whole);
  EXPECT_EQ((*whole)[1], L"12");
  EXPECT_EQ(whole->position(3), 3u);
  EXPECT_EQ(whole->end(3), 6u);
  // An absent group and an index beyond the last group both read as empty text; matched tells an
  // absent group from one that matched nothing.
  EXPECT_FALSE(whole->matched(2));
  EXPECT_EQ((*whole)[2], L"");
  EXPECT_EQ((*whole)[9], L"");

  EXPECT_FALSE(pattern.matchWhole(L"a12-345"));
  const auto found = pattern.search(L"a12X-345b");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->position(0), 1u);
  EXPECT_EQ((*found)[0], L"12X-345");
  EXPECT_TRUE(pattern.matches(L"1-2"));
  // Any character, line breaks included.
  EXPECT_TRUE(Pattern(L"A[^]B").matches(L"A\nB"));
}

TEST(PatternGroups, ALongTextGivesAResultOrAnError) {
  const std::wstring text(100'000, L'A');
  const auto start = std::chrono::steady_clock::now();
  for (const wchar_t* expression : {L"^(.*?)[,. ]{1,2}([A-Z]{2})[,. ]{1,2}(\\d*)$", L"A+B"}) {
    const Pattern pattern(expression);
    // Neither expression can match, as the text has no separator and no B. If the first call
    // throws, the search is skipped.
    try {
      EXPECT_FALSE(pattern.matchWhole(text));
      EXPECT_FALSE(pattern.search(text));
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "The value is too long for the regular expression.");
    }
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
}  // namespace tavex::vel::validation
