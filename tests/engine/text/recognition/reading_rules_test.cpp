/*
 * Tests the rules that correct a reading after the network has named the characters, without
 * drawing any page. chars_of() builds records with regular boxes straight from a string, a rule
 * edits them in place, and written_text() turns them back into a string to compare. Further tests
 * cover what those rules lean on: reference lines, the parsing and walking of templates, language
 * options, and the merging of rival character candidates in gray zones.
 */
#include <gtest/gtest.h>

#include <array>

#include "engine/text/recognition/chars/char_reader.h"
#include "engine/text/recognition/gray/char_merge.h"
#include "engine/text/recognition/language/language_options.h"
#include "engine/text/recognition/reading_quality.h"
#include "engine/text/recognition/rules/address_repair.h"
#include "engine/text/recognition/rules/context_rules.h"
#include "engine/text/recognition/rules/numeric_words.h"
#include "engine/text/recognition/rules/punctuation.h"
#include "engine/text/recognition/rules/reference_lines.h"
#include "engine/text/recognition/templates/line_template.h"
#include "engine/text/recognition/templates/template_walk.h"
#include "tests/engine/support/images.h"

namespace eqpx::textread {
namespace {

const Repertoire kAnything = {line_alphabet(char_slot::kGeneric), CharSet::range(' ', '~')};

// Upright boxes of 20 x 30 pixels at a pitch of 25, as the generic network would name them.
Chars chars_of(std::string_view text) {
  Chars chars;
  for (char c : text) {
    char_candidate_type record;
    // The count is taken before the record is added, so the first box starts at 0. From the right
    // edge at 19 to the next left edge at 25 is a gap of 6.
    record.box() = Rect{0, 100, 19, 129}.moved(25 * count_of(chars), 0);
    // Small letters without an output of their own are stored as capitals, and lower_case keeps
    // the difference for written_text().
    record.character = kAnything.alphabet.has(c) ? c : to_upper(c);
    record.lower_case = is_lower(c);
    record.confidence = record.best_score = 0.5;
    record.slant = 90;
    record.clear_mark();
    chars.push_back(record);
  }
  return chars;
}

// A plain function pointer, so a rule with further parameters has to be wrapped in a lambda
// without captures.
void expect_rewrites(void (*rule)(Chars&, const Repertoire&),
                     std::initializer_list<std::pair<const char*, const char*>> cases) {
  for (const auto& [before, after] : cases) {
    Chars chars = chars_of(before);
    rule(chars, kAnything);
    EXPECT_STREQ(written_text(chars).c_str(), after);
  }
}

// The rest of the word decides: digits turn the S and B of 3S4B into 5 and 8, letters turn the 8
// of 8ED into B. A|2 has one of either kind next to the doubtful stroke and stays as it is.
TEST(ReadingRules, NeighboursDecideLookAlikes) {
  expect_rewrites(
      [](Chars& chars, const Repertoire& all) { apply_context_rules(chars, all, false, 0); },
      {{"2OO5 3S4B", "2005 3548"},
       {"Hel1o", "Hello"},
       {"H|LL 8ED", "HILL BED"},
       {"O |O", "0 10"},
       {"A|2 wow!", "A|2 wow!"},
       {"CIose", "Close"}});
}

TEST(ReadingRules, StraysFollowTheirWord) {
  // BOI becomes 801 only when a street name follows; alone it may be a word and is left.
  expect_rewrites(apply_numeric_word_rules, {{"IOTH", "10TH"},
                                             {"4Z7 MA1N 3OO", "427 MAIN 300"},
                                             {"BOI MAIN 5T", "801 MAIN ST"},
                                             {"BOI", "BOI"}});
}

TEST(ReadingRules, RepairsWholeStreetWordsInCapitals) {
  // RO is repaired only as a whole word in capitals, so ROW and the small "ro" stay. Repairs may
  // change the length: WLLS grows to HILLS, and IJNIT shrinks to UNIT.
  expect_rewrites(repair_address, {{"12 MAIN RO", "12 MAIN RD"},
                                   {"12 MAIN ROW main ro", "12 MAIN ROW main ro"},
                                   {"3 WLLS DRWE IJNIT 4 AVJE", "3 HILLS DRIVE UNIT 4 AVE"}});
}

TEST(ReadingRules, OnesNeedAWiderGapForASpace) {
  Chars chars = chars_of("AB11");  // Each gap is 6.
  // The same gap earns a blank between A and B but none between B and 1 or between the two ones.
  insert_spaces_by_gap(chars, 13, 40);
  EXPECT_EQ(written_text(chars), "A B11");
}

TEST(ReadingQuality, CountsOnlyConfidencesBeyondItsBounds) {
  // The full stop counts towards the length alone.
  const std::array confidences = {0.35, 0.36, 0.15, 0.14, 0.9};
  // 0.35 and 0.15 lie exactly on the bounds and count as neither strong nor weak, which leaves
  // 0.36 and 0.14. The 0.9 belongs to the full stop and is passed over.
  const ReadingQuality quality = count_low_confidence_chars("ABCD.", confidences);
  EXPECT_EQ(quality.length, 5);
  EXPECT_EQ(quality.strong, 1);
  EXPECT_EQ(quality.weak, 1);
  EXPECT_EQ(quality.lowest_acceptable, 0.15);
}

TEST(ReferenceLines, IgnoreAStrayBoxAndNeverDependOnThePlaceOnThePage) {
  Chars chars = chars_of("HEALTHEALTH");
  // The second T drops by 14 pixels. A plain mean over the eleven boxes would shift by 14 / 11,
  // about 1.3, far more than the 0.01 allowed below.
  chars[9].box() = chars[9].moved(0, 14);
  const baseline_fit_type fit = fit_line_baselines(chars, kAnything.admitted);
  EXPECT_NEAR(fit.baseline, 129, 0.01);
  EXPECT_NEAR(fit.cap_line, 100, 0.01);

  // None of these says where the cap line is.
  EXPECT_NEAR(fit_line_baselines(chars_of("SOS"), kAnything.admitted).height(), 35, 10);
}

TEST(LineTemplate, LoadsRangesEscapesAndAlternatives) {
  // A backtick takes the next character literally, so `] does not close the class and `` is a
  // backtick. A semicolon inside brackets is an ordinary member, not the start of another
  // alternative.
  const LineTemplate loaded = load_line_template("1:1[A-Z0-9]1:1[ ]1:1[`]``;];1:9999[a-z]", "x;y");
  ASSERT_EQ(loaded.alternatives.size(), 2u);
  const field_template_type& first = loaded.alternatives[0];
  // Two of the three positions are required; the blank does not count.
  EXPECT_EQ(first.required, 2);
  EXPECT_EQ(first.items.at(0).allowed, kCapitals | kDigits);
  EXPECT_EQ(first.items.at(2).allowed, CharSet("]`;"));
  EXPECT_EQ(loaded.alternatives[1].label, "y");
}

TEST(LineTemplate, WalksItemByItemAsWritten) {
  const LineTemplate loaded = load_line_template("1:1[A-Z]1:1[Ü];1:9999[a];1:1[0-9]", "");
  TemplateWalk walk;
  ASSERT_OK(TemplateWalk::start(loaded.text, 0, walk));
  EXPECT_EQ(walk.codes(), "A-Z]");
  ASSERT_TRUE(walk.next());
  // An item reaches from one "1:1[" to the next, so the run alternative in between is carried
  // along in this one. The Ü is split into a plain U here and its mark at the same place in
  // marks().
  EXPECT_EQ(walk.codes(), "U];1:9999[a];");
  EXPECT_EQ(walk.marks().substr(0, 1), ":");
  // The number counts "1:1[" items across alternatives. There are three, 0 to 2, so starting at 3
  // fails.
  ASSERT_OK(TemplateWalk::start(loaded.text, 2, walk));
  EXPECT_EQ(walk.codes(), "0-9]");
  EXPECT_FALSE(walk.next());
  EXPECT_EQ(TemplateWalk::start(loaded.text, 3, walk), Status::kImageProcessing);
}

TEST(LanguageOptions, CountriesBringTheirLanguagesOnce) {
  text_line_type line;
  // The unknown code XXX is passed over, and German, which Switzerland and Austria share, is
  // entered once.
  set_language_options_from_country(line, "XXX;CHE;AUT;", "IRL");
  language_flags_type expected{};
  expected[kDeu] = expected[kFra] = expected[kIta] = expected[kIrl] = true;
  EXPECT_EQ(line.language_flags, expected);
  EXPECT_EQ(line.accent_letters, "\xDF\xAB\xBB\xC6\x8C\xE6\x9C");

  line = {};
  set_language_options_from_country(line, "", "BOS HRV");
  // Pairs of letter and mark between semicolons; those that Bosnian and Croatian have in common
  // appear a single time.
  EXPECT_EQ(line.diacritic_list, ";C';Cv;c';cv;D_;d_;Sv;sv;Zv;zv;");

  EXPECT_EQ(parse_country_options("ARG;BOL", ""), parse_country_options("ARG;BOL;", ""));
  line = {};
  set_language_options_from_country(line, "", "GLE");
  // A language can bring its accents without having a flag of its own.
  EXPECT_EQ(line.language_flags, language_flags_type{});
  EXPECT_EQ(line.diacritic_list.substr(0, 7), ";A';a';");

  // Every language at once still fits the line's fields.
  line = {};
  set_language_options_from_country(line, "",
                                    "SQI BOS CAT HRV CES DAN NLD ENG EST FIN FRA DEU GRN HAT HUN "
                                    "ISL IND GLE ITA LAV LIT LTZ MLT MNE NOR POL POR RON SRP SLK "
                                    "SLV SPA SWE TUR");
  EXPECT_EQ(line.diacritic_list.size(), 451u);
  EXPECT_EQ(line.accent_letters.size(), 12u);
}

zone_char_type seen(char c, int left, int right, double score) {
  // The boxes share the same rows, so only horizontal overlap and score set the candidates apart.
  zone_char_type record{{left, 0, right, 20}, c};
  record.score = record.conf = score;
  return record;
}

TEST(CharMerge, FragmentsMustWinClearly) {
  // A better score alone is not enough: the stroke at 0.95 covers a mere quarter of the zero and
  // loses, while an O over the full width wins. The pieces r and n, at about 0.61, replace an m of
  // 0.8 but not one of 0.9. Where nothing overlaps, a candidate is inserted in its place from left
  // to right, even at 0.1.
  const struct {
    ZoneChars gathered;
    ZoneChars incoming;
    const char* expected;
  } cases[] = {
      {{seen('0', 0, 19, 0.6)}, {seen('|', 0, 4, 0.95)}, "0"},
      {{seen('0', 0, 19, 0.6)}, {seen('O', 0, 19, 0.95)}, "O"},
      {{seen('m', 0, 29, 0.8)}, {seen('r', 0, 9, 0.6), seen('n', 11, 29, 0.62)}, "rn"},
      {{seen('m', 0, 29, 0.9)}, {seen('r', 0, 9, 0.6), seen('n', 11, 29, 0.62)}, "m"},
      {{seen('|', 0, 4, 2), seen('3', 8, 19, 0.4)}, {seen('B', 0, 19, 0.5)}, "B"},
      {{seen('A', 0, 9, 1), seen('C', 40, 49, 1)}, {seen('B', 20, 29, 0.1)}, "ABC"},
  };
  for (const auto& c : cases) {
    // The merge changes its second argument in place, so it works on a copy of the constant case.
    ZoneChars merged = c.gathered;
    resolve_char_candidates(c.incoming, merged);
    std::string text;
    for (const zone_char_type& record : merged) text += record.ch;
    EXPECT_EQ(text, c.expected);
  }
}

}  // namespace
}  // namespace eqpx::textread
