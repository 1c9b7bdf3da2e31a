/*
 * Checks a text that remembers for each character the line and the position it was read from. The
 * tests build a text with set, cut, trim, replace or join it, and then compare the characters
 * together with their (line, position) pairs. What matters throughout is that the two index lists
 * stay in step with the text, because a later split or until looks up places by these pairs and
 * not by offsets.
 */
#include "vel/validation/address/combined_text.h"

#include <gtest/gtest.h>

#include <list>

namespace tavex::vel::validation {
namespace {

using Provenance = std::vector<std::pair<int, int>>;

Provenance provenanceOf(const CombinedText& text) {
  Provenance pairs;
  for (size_t i = 0; i < text.size(); ++i)
    pairs.emplace_back(text.lineIndices[i], text.charIndices[i]);
  return pairs;
}

CombinedText lineOf(const std::wstring& text, int line) {
  CombinedText combined;
  combined.set(text);
  std::ranges::fill(combined.lineIndices, line);
  return combined;
}

TEST(CombinedText, JoinsLinesAndKeepsWhereEachCharacterCameFrom) {
  CombinedText text;
  // A line break continues the positions of the text before it, even across an empty line: the
  // second break is (1, 2), not (1, 0).
  text.set(std::vector<std::wstring>{L"A", L"", L"B"});
  EXPECT_EQ(text.text, L"A\n\nB");
  EXPECT_EQ(provenanceOf(text), (Provenance{{0, 0}, {0, 1}, {1, 2}, {2, 0}}));
  // Empty lines at the start add no breaks, but the line number still counts them, so C is (2, 0).
  text.set(std::vector<std::wstring>{L"", L"", L"C"});
  EXPECT_EQ(provenanceOf(text), (Provenance{{2, 0}}));

  EXPECT_EQ(text.range(5, 3).text, L"C");
  CombinedText four;
  four.set(L"ABCD");
  // A start behind the end gives the whole text. Four characters are needed to show it, since a
  // clamp to the last three would give BCD.
  EXPECT_EQ(four.range(5, 3).text, L"ABCD");
  EXPECT_EQ(provenanceOf(four.range(1, 2)), (Provenance{{0, 1}, {0, 2}}));
}

TEST(CombinedText, TokensAndTrimsKeepTheirPositions) {
  CombinedText text;
  text.set(L"  12  MAIN ");
  // Runs of separators yield no empty tokens, and a token keeps its position in the full text: M
  // stays at 6.
  const std::vector<CombinedText> tokens = text.tokenize(L" ");
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(provenanceOf(tokens[0]), (Provenance{{0, 2}, {0, 3}}));
  EXPECT_EQ(tokens[1].text, L"MAIN");
  EXPECT_EQ(tokens[1].charIndices.front(), 6);
  EXPECT_EQ(text.tokenize(L"").size(), 1u);

  text.trimL(L" ");
  // The argument is a set of characters, not a suffix, so the blank goes first and then the N.
  text.trimR(L" N");
  EXPECT_EQ(text.text, L"12  MAI");
  EXPECT_EQ(text.charIndices.front(), 2);
  text.erase(L' ');
  EXPECT_EQ(text.text, L"12MAI");
  EXPECT_EQ(provenanceOf(text.range(2, 1)), (Provenance{{0, 6}}));
  // Five characters are left; resize may not grow the text, as new characters would have no
  // provenance.
  EXPECT_THROW(text.resize(6), std::out_of_range);
}

TEST(CombinedText, CutsAtAProvenance) {
  CombinedText text;
  text.set(std::vector<std::wstring>{L"AB", L"CD"});
  const auto [before, after] = text.split(1, 0);
  EXPECT_EQ(before.text, L"AB");  // The line break belongs to neither part.
  EXPECT_EQ(after.text, L"CD");
  const auto [none, whole] = text.split(0, 0);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(whole.text, text.text);
  // The named character itself is excluded. A place that does not occur, such as (7, 7) below,
  // gives an empty text, not the whole one.
  EXPECT_EQ(text.until(1, 1).text, L"AB\nC");
  EXPECT_TRUE(text.until(0, 0).empty());
  EXPECT_TRUE(text.until(7, 7).empty());
}

TEST(CombinedText, ReplacementsSpreadTheProvenanceOfWhatTheyReplace) {
  CombinedText text;
  text.set(L"ABCDEFG");
  CombinedText longer = text;
  // New character i takes the provenance of old character i * 2 / 5, rounded down: 0, 0, 0, 1, 1,
  // which are positions 1, 1, 1, 2, 2.
  longer.replace(1, 2, L"12345");
  EXPECT_EQ(longer.text, L"A12345DEFG");
  EXPECT_EQ(provenanceOf(longer.range(1, 5)), (Provenance{{0, 1}, {0, 1}, {0, 1}, {0, 2}, {0, 2}}));
  CombinedText shorter = text;
  // Here the step is 5 / 2, so x takes the first replaced position, 1, and y the third, 3.
  shorter.replace(1, 5, L"xy");
  EXPECT_EQ(shorter.text, L"AxyG");
  EXPECT_EQ(provenanceOf(shorter), (Provenance{{0, 0}, {0, 1}, {0, 3}, {0, 6}}));
  CombinedText inserted = text;
  // Nothing is replaced, so the new character borrows from the one before it, G at 6.
  inserted.replace(7, 0, L"!");
  EXPECT_EQ(provenanceOf(inserted.range(7)), (Provenance{{0, 6}}));
  inserted.replace(L"Z");
  EXPECT_EQ(provenanceOf(inserted), (Provenance{{0, 0}}));
}

TEST(CombinedText, SeparatorsContinueOrRepeatTheCharacterBefore) {
  const std::vector<CombinedText> parts = {lineOf(L"AB", 0), lineOf(L"C", 1)};
  const CombinedText joined = CombinedText::join(parts.begin(), parts.end(), L", ");
  EXPECT_EQ(joined.text, L"AB, C");
  EXPECT_EQ(provenanceOf(joined), (Provenance{{0, 0}, {0, 1}, {0, 1}, {0, 1}, {1, 0}}));

  // The last position before the separator and its length give the next element's position.
  CombinedText run = lineOf(L"ABCD", 0);
  // B is at 1 and the blank is one long, which gives 2, the position of C, so the blank continues
  // to (0, 2). The list also shows that join needs no random access iterators.
  const std::list<CombinedText> words = {run.range(0, 2), run.range(2)};
  EXPECT_EQ(provenanceOf(CombinedText::join(words.begin(), words.end(), L" ")),
            (Provenance{{0, 0}, {0, 1}, {0, 2}, {0, 2}, {0, 3}}));
  // With nothing before it a separator takes the provenance of what follows.
  const std::vector<CombinedText> leading = {CombinedText(), lineOf(L"C", 1)};
  EXPECT_EQ(provenanceOf(CombinedText::join(leading.begin(), leading.end(), L"-")),
            (Provenance{{1, 0}, {1, 0}}));
}

}  // namespace
}  // namespace tavex::vel::validation
