// Text helpers, the glyph table, string matching and card numbers.
#include "engine/core/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <random>

#include "engine/core/card_number.h"
#include "engine/core/glyph_table.h"
#include "engine/core/string_match.h"

namespace eqpx {
namespace {

// The scanner moves the view past what it has read and leaves it in place on failure. After -12
// the view starts at the comma, which stops the second scan and has to be cut off by hand before
// 15.0 is read.
TEST(Text, ScansNumbersAndBoundsAppends) {
  std::string_view text = " -12,+1.5e1x";
  int whole = 0;
  double real = 0;
  EXPECT_TRUE(scan_number(text, whole));
  EXPECT_FALSE(scan_number(text, real));
  EXPECT_TRUE(scan_number(text = text.substr(1), real));
  EXPECT_EQ(format_text("%d %.1f %s", whole, real, text.data()), "-12 15.0 x");
  // Output far longer than a short fixed buffer must come back whole.
  EXPECT_EQ(format_text("%300d", 1).size(), 300u);

  char buffer[5] = "ab";
  // "ab" and "cde" need six bytes with the terminator, one more than there are. The refused append
  // must leave the buffer as it was, or the next one would not give "abcd".
  EXPECT_EQ(append_text_bounded(buffer, "cde"), Status::kMetadataOverflow);
  EXPECT_EQ(append_text_bounded(buffer, "cd"), Status::kOk);
  EXPECT_STREQ(buffer, "abcd");
}

TEST(GlyphTable, ReducesCharactersToBaseAndMark) {
  // Codes and marks stay in step, one of each per character. The stray 0x80, the unsupported Ω and
  // the cut-off last byte all become 0x7F, while € has a code of its own.
  const SingleByteText text = utf8_to_single_byte("aÉ€\x80Ωi\xC3");
  EXPECT_EQ(text.codes, "aE\x80\x7F\x7Fi\x7F");
  EXPECT_EQ(text.marks, "&'EEE..");
  EXPECT_EQ(find_glyph('U', ':')->utf8, "Ü");
  EXPECT_EQ(find_glyph_at("G\u0303x")->mark, '~');
  EXPECT_EQ(find_glyph_at("ł")->look_alike, '|');
}

TEST(StringMatch, AllMethodsAgreeOnPlainEdits) {
  const std::array<const char*, 3> cases[] = {{"pen", "pet", "..S"},
                                              {"pen", "pn", ".I."},
                                              {"lap", "lamp", "..D."},
                                              {"ab", "", "II"},
                                              {"same", "same", "...."}};
  for (const auto& [first, second, edits] : cases) {
    EXPECT_EQ(match_strings_by_deletions(first, second)->edits, edits);
    EXPECT_EQ(match_strings_by_difference(first, second).edits, edits);
    EXPECT_EQ(match_strings_by_edit_distance(first, second).edits, edits);
  }
  // Characters are compared, not bytes: é takes two bytes but gives a single S.
  EXPECT_EQ(match_strings_by_edit_distance("né", "ne").edits, ".S");
  // Lengths 3 and 9 lie too far apart for this method, which then returns no result.
  EXPECT_FALSE(match_strings_by_deletions("abc", "abcdefghi"));
  EXPECT_EQ(match_strings_by_difference("abcx", "xde").substitutions, 3);
}

// Tries every pair of drop masks, fewest drops and lowest masks first.
String edits_by_exhaustion(const std::string& longer, const std::string& shorter) {
  // The two masks must differ by this many drops, so that the same number of letters is left on
  // both sides to be paired.
  const int excess = count_of(longer) - count_of(shorter);
  std::pair best(INT_MAX, 0);
  String best_edits;
  for (unsigned a = 0; a < 1u << longer.size(); ++a) {
    for (unsigned b = 0; b < 1u << shorter.size(); ++b) {
      const int drops = std::popcount(a);
      if (drops - std::popcount(b) != excess) continue;
      String edits;
      // Both indexes stay in range because equal numbers of letters are kept: once one word is
      // used up, whatever remains of the other is marked as dropped.
      for (size_t i = 0, j = 0; i < longer.size() || j < shorter.size();) {
        const bool skip_a = a >> i & 1;
        const bool skip_b = b >> j & 1;
        if (skip_a) edits += 'I', ++i;
        if (skip_b) edits += 'D', ++j;
        if (!skip_a && !skip_b) edits += longer[i++] == shorter[j++] ? '.' : 'S';
      }
      // Drops from the longer word plus substitutions, then drops alone. The strict comparison
      // keeps the earliest mask: for "aab" and "ab", dropping either a costs 1, and mask 1 wins
      // with "I..".
      const std::pair<int, int> cost(drops + std::ranges::count(edits, 'S'), drops);
      if (cost < best) best = cost, best_edits = edits;
    }
  }
  return best_edits;
}

// Three letters make repeats, and so ties, frequent. The generator has its default seed, so the
// same words come up on each run.
TEST(StringMatch, DeletionsBreakTiesAsAnExhaustiveSearchDoes) {
  std::minstd_rand random;
  const auto word = [&](size_t length) {
    std::string letters(length, ' ');
    for (char& c : letters) c = "abc"[random() % 3];
    return letters;
  };
  for (int trial = 0; trial < 400; ++trial) {
    const std::string shorter = word(1 + random() % 6);
    // At most 8 letters, which keeps the search to 256 by 64 masks.
    const std::string longer = word(shorter.size() + random() % 3);
    ASSERT_EQ(match_strings_by_deletions(longer, shorter)->edits,
              edits_by_exhaustion(longer, shorter))
        << longer << " " << shorter;
  }
  EXPECT_TRUE(match_strings_by_deletions(word(200), word(198)));
}

// Groups of 4-4-4-4, 4-6-5 and 4-3-3-3 are accepted. The first number sums to 30 under the Luhn
// rule; ending in 2 it sums to 31 and fails. Without spaces even the right digits are refused.
TEST(CardNumber, NeedsItsGroupingAndCheckDigit) {
  EXPECT_TRUE(card_number_check("4111 1111 1111 1111"));
  EXPECT_TRUE(card_number_check("3782 822463 10005"));
  EXPECT_TRUE(card_number_check("4222 222 222 222"));
  EXPECT_FALSE(card_number_check("4111 1111 1111 1112"));
  EXPECT_FALSE(card_number_check("4111111111111111"));
}

// The two weakest characters, at 2 and 16, are both misread. The Luhn sum is 39 as given, 36 with
// only the first replaced, 33 with only the second and 30 with both, so only the pair repair can
// succeed.
TEST(CardNumber, IsRepairedAtItsWeakestCharacters) {
  std::string text = "4171 1111 1111 1711";
  std::string alternatives = "9919 9999 9999 9199";
  std::vector<double> confidences(text.size(), 0.9);
  confidences[2] = 0.1, confidences[16] = 0.2;
  EXPECT_FALSE(
      card_number_repair({.try_second_position = true}, text, alternatives, {}, confidences));
  // A failed repair leaves the text untouched.
  EXPECT_EQ(text, "4171 1111 1111 1711");
  EXPECT_TRUE(card_number_repair({.try_pair = true}, text, alternatives, {}, confidences));
  EXPECT_EQ(text, "4111 1111 1111 1111");
  // The replaced characters move into the alternatives, so the two 7s now stand where the 1s were.
  EXPECT_EQ(alternatives, "9979 9999 9999 9799");
}

}  // namespace
}  // namespace eqpx
