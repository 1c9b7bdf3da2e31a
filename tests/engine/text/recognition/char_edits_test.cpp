/*
 * Exercises the edits made to single character records after the network has scored them:
 * replacing a character, mapping it to what a template admits, fading scores by box shape, and
 * changing the length of a run. A record carries a box, a character and one score for each output
 * of the alphabet, and the edits have to keep character and scores in step. Most tests start from
 * record_of, whose scores are level, so that whatever an edit moved or faded stands out.
 */
#include <gtest/gtest.h>

#include "engine/text/recognition/chars/confusables.h"
#include "engine/text/recognition/chars/score_filters.h"

namespace eqpx::textread {
namespace {

// A record that reads `c` in a box of the given size, every output scoring 0.5.
char_candidate_type record_of(char c, const Alphabet& alphabet, int width = 20, int height = 30) {
  char_candidate_type record;
  // Rect edges are inclusive, hence the minus one: a width of 20 runs from 10 to 29.
  record.box() = Rect{10, 10, 10 + width - 1, 10 + height - 1};
  record.character = c;
  std::fill_n(record.scores.begin(), alphabet.size(), 0.5);
  return record;
}

TEST(CharEdits, ReplacingSwapsTheScoresOfOldAndNew) {
  // The alphabet has no small b, so a 'b' is stored as 'B' with lower_case set. It must still be
  // admitted under its own name, which is why the second set lists it.
  const Repertoire repertoire = {Alphabet("AB"), CharSet("ABbc")};
  char_candidate_type record = record_of('A', repertoire.alphabet);
  record.scores[0] = 0.9;
  ASSERT_TRUE(replace_char_candidate(record, repertoire, 'b'));
  EXPECT_EQ(record.character, 'B');
  EXPECT_TRUE(record.lower_case);
  EXPECT_EQ(record.scores[1], 0.9);
  EXPECT_EQ(record.scores[0], 0.5);

  EXPECT_FALSE(replace_char_candidate(record, repertoire, 'C')) << "not admitted";
  EXPECT_FALSE(replace_char_candidate(record, repertoire, 'c')) << "no capital C to hold it";
  // A refused replacement leaves the record as it was.
  EXPECT_EQ(record.character, 'B');
}

TEST(CharEdits, OnlyTheFirstPairMapsOntoTheAlphabet) {
  // With only a small o to map to, the zero comes back unchanged.
  EXPECT_EQ(map_confusable_char('0', Alphabet("o")), '0');
  EXPECT_EQ(map_confusable_char('0', Alphabet("O")), 'O');
  EXPECT_EQ(map_confusable_char('l', Alphabet("|I")), '|');
}

TEST(CharEdits, WidthTellsORoundFromZero) {
  const Alphabet alphabet("O0o");
  const CharSet both("O0");
  const struct {
    char read;
    int threshold;
    char expected;
  } cases[] = {{'O', 60, '0'}, {'O', 50, '0'}, {'O', 49, 'O'}, {'0', 50, 'O'},
               {'0', 49, 'O'}, {'0', 51, '0'}, {'O', 0, 'O'}};
  // The box is 50 by 100, so its width is 50 percent of its height. At a threshold of exactly 50
  // either reading flips to the other; at 49 both end as O, and at 51 a zero stays a zero.
  for (const auto& c : cases) {
    char_candidate_type record = record_of(c.read, alphabet, 50, 100);
    record.scores[alphabet.output_of(c.read)] = 0.9;
    map_char_to_template(record, both, alphabet, c.threshold);
    EXPECT_EQ(record.character, c.expected) << c.read << " at " << c.threshold;
    // The 0.9 has to sit at the output of the final character, otherwise later steps that look at
    // the scores would contradict the reading.
    EXPECT_EQ(record.scores[alphabet.output_of(c.expected)], 0.9) << "scores follow";
  }

  // A small o that stands in for O is not weighed again.
  char_candidate_type small = record_of('o', alphabet, 50, 100);
  map_char_to_template(small, both, alphabet, 60);
  EXPECT_EQ(small.character, 'O');
}

TEST(CharEdits, BoxHeightRulesOutMarksOrLetters) {
  const Alphabet alphabet("A.");
  // The limits overlap: with 25 passed as the height to compare with, a box of 15 may be either a
  // letter or a mark, 13 is too low for the letter and 16 too tall for the mark.
  const struct {
    int height;
    bool letter_kept;
    bool mark_kept;
  } cases[] = {{15, true, true}, {13, false, true}, {16, true, false}};
  for (const auto& c : cases) {
    char_candidate_type record = record_of('A', alphabet, 10, c.height);
    filter_scores_by_height(record, alphabet, 25);
    EXPECT_EQ(record.scores[0] > 0, c.letter_kept) << c.height;
    EXPECT_EQ(record.scores[1] > 0, c.mark_kept) << c.height;
  }
}

TEST(CharEdits, ScoresFadeOutsideTheUsualProportions) {
  const Alphabet alphabet("loW");
  // Scores stay whole within a range of width to height and fall in a straight line to zero at
  // 0.75 of its lower end or 1 / 0.75 of its upper end. For o at 0.6 the factor is 0.0375 / 0.1875
  // = 0.2, and 0.2 * 0.5 gives 0.1.
  const struct {
    int width;
    double l;
    double o;
    double capital_w;
  } cases[] = {
      {30, 0.5, 0.0, 0.0},       // 0.3
      {60, 0.5, 0.1, 0.48347},   // 0.6: o by (0.6 - 0.5625) / (0.75 - 0.5625)
      {50, 0.5, 0.0, 0.15289},   // 0.5
      {150, 0.0, 0.0, 0.26923},  // 1.5: W by (1.3 / 0.75 - 1.5) / (1.3 / 0.75 - 1.3)
  };
  for (const auto& c : cases) {
    char_candidate_type record = record_of('l', alphabet, c.width, 100);
    filter_scores_by_aspect(record, alphabet);
    EXPECT_NEAR(record.scores[0], c.l, 1e-9) << c.width;
    EXPECT_NEAR(record.scores[1], c.o, 1e-9) << c.width;
    EXPECT_NEAR(record.scores[2], c.capital_w, 1e-3) << c.width;
  }

  // Where a capital also stands for its small letter, the wider of the two shapes counts.
  const Alphabet both_cases("aW");
  char_candidate_type wide = record_of('W', both_cases, 150, 100);
  filter_scores_by_aspect(wide, both_cases);
  // The same proportions cost W nearly half its score with the alphabet above.
  EXPECT_EQ(wide.scores[1], 0.5);
}

TEST(CharEdits, ARunGrowsAndShrinksInPlace) {
  const Alphabet alphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  const auto line = [&](std::string_view text) {
    Chars chars;
    for (char c : text) {
      chars.push_back(record_of(c, alphabet));
      // Numbering the left edges from 1 shows later which original record a new one was copied
      // from.
      chars.back().left = count_of(chars);
    }
    return chars;
  };
  const auto text_of = [](const Chars& chars) { return written_text(chars); };

  Chars chars = line("ABCDEF");
  // X, Y and Z take over the records of B, C and D; U and V are inserted before E and start as
  // copies of it, with a left edge of 5.
  replace_char_run(chars, 1, 3, "XYZUV", 0.25);
  EXPECT_EQ(text_of(chars), "AXYZUVEF");
  EXPECT_EQ(chars[4].left, chars[6].left) << "a new record starts as the one that stood there";
  EXPECT_EQ(chars[4].confidence, 0.25);
  // A record that is reused keeps its own confidence, here 0; the 0.25 goes to the added ones.
  EXPECT_EQ(chars[1].confidence, 0);

  chars = line("ABC");
  replace_char_run(chars, 1, 2, "XYZ", 0.25);
  EXPECT_EQ(text_of(chars), "AXYZ");
  EXPECT_EQ(chars[3].left, chars[2].left) << "past the end, as the one before";

  chars = line("ABCDEF");
  // The two surplus records are removed, and E and F move up behind the X.
  replace_char_run(chars, 1, 3, "X", 0.25);
  EXPECT_EQ(text_of(chars), "AXEF");
}

}  // namespace
}  // namespace eqpx::textread
