// Clean-up, alignment and field rules, on lines made up as if they had been read.

#include <gtest/gtest.h>

#include "engine/codeline/mrz/char_edits.h"
#include "engine/codeline/mrz/check_digits.h"
#include "engine/codeline/mrz/field_rules.h"
#include "engine/codeline/mrz/find_mrz_info.h"
#include "engine/codeline/mrz/layout.h"
#include "engine/codeline/mrz/line_cleanup.h"
#include "engine/core/eqpx_band_types.h"
#include "tests/engine/support/images.h"
#include "tests/support/documents.h"

namespace eqpx::codeline {
namespace {

using test_support::kPassportZone;
using test_support::Lines;

constexpr int kPitch = 20;

// Three lines of 30. The check digits are 7 after the number D23145890, 2 and 9 after the two
// dates, and 6 at the end of the second line. With the weights 7, 3, 1 the number sums to 207 (D
// counts 13), whose last digit is 7.
const Lines kCard = {"I<UTOD231458907<<<<<<<<<<<<<<<", "7408122F1204159UTO<<<<<<<<<<<6",
                     "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"};
const Lines kFrench = {"IDFRABERTHIER<<<<<<<<<<<<<<<<<<<<<<<",
                       "8806923102858CORINNE<<<<<<<6512068F6"};

// Gives a cell two contending classes and a faint 0.001 for the rest. The confidence comes last
// because it is taken from the margin, which needs both scores in place.
void misread(mrz_char_type& c, char best, double best_score, char second, double second_score) {
  c.class_scores.fill(0.001);
  c.best_char = best;
  c.second_char = second;
  class_score(c, second) = c.second_score = second_score;
  class_score(c, best) = c.best_score = best_score;
  c.confidence = confidence_digit(c.margin());
}

// Each character is certain. An underscore is a column that was not read, a space a blank cell.
MrzLines lines_of(const Lines& texts) {
  MrzLines lines;
  for (const std::string& text : texts) {
    MrzLine& line = lines.emplace_back();
    const int top = 2 * kPitch * count_of(lines);
    for (int column = 0; column < count_of(text); ++column) {
      // No cell is added, yet later columns keep their x, so a lost character shows only as a gap
      // in the positions.
      if (text[column] == '_') continue;
      mrz_char_type& c = line.chars.emplace_back();
      if (text[column] == ' ') continue;
      // The rival must differ from the character itself, or its score would be overwritten by the
      // best one.
      misread(c, text[column], 1, text[column] == 'X' ? 'Y' : 'X', 0.002);
      c.corners = corners_of(Rect{0, 0, 14, 20}.moved(200 + kPitch * column, top));
      c.centre = centre_of(c.corners);
    }
    line.start = {200, 1.0 * top};
    line.end = {200.0 + kPitch * count_of(text), 1.0 * top};
  }
  return lines;
}

Lines texts_of(const MrzLines& lines) {
  Lines texts;
  for (const MrzLine& line : lines) {
    texts.emplace_back();
    for (const mrz_char_type& c : line.chars) texts.back() += c.best_char;
  }
  return texts;
}

// The kind, and a digit for each check.
std::string settle(MrzLines& lines, bool repair = false, std::string_view kind = "") {
  // Alignment comes first, because the field rules need the kind it returns and lines whose
  // columns are in place.
  kind = align_mrz_layout(lines, kind, EQPX_BAND_UPRIGHT);
  std::string outcome(kind);
  for (bool holds : apply_mrz_field_rules(lines, kind, repair)) outcome += holds ? '1' : '0';
  return outcome;
}

// Overwrites in place, so the line keeps its length as long as the text fits before its end. The
// zone is taken by value, which leaves the shared constants alone.
Lines with(Lines lines, int line, int position, std::string_view text) {
  lines[line].replace(position, text.size(), text);
  return lines;
}

TEST(ZoneRules, LinesAreAlignedRestrictedAndChecked) {
  const Lines visa = {"V<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<",
                      "L8988901C4XXX4009078F96121096ZE184226B<<<<AB"};
  const Lines swiss = {"FACHE123456789012<<800101<<<<<", "MUSTER<<HANS<<<<<<<<<<<<<<<<<<"};
  // The number of digits in the outcome varies. For the passport, a failure among the first three
  // checks ends the list at three, while a failing last one is shown, as in 11110. The card's last
  // check is left out when it fails, giving 111 instead of 1111. In the one-line case D counts 13,
  // so 13 * 7 + 1 * 3 = 94 asks for the 4 in column 29, and the XX after it is cut.
  const struct {
    const char* what;
    Lines read;
    Lines settled;
    std::string outcome;
  } cases[] = {
      {"strays", {"7 " + kPassportZone[0], "__" + kPassportZone[1] + "1"}, kPassportZone, "11111"},
      {"lost fillers", with(kPassportZone, 0, 42, "__"), kPassportZone, "11111"},
      {"a blank filler", with(kPassportZone, 0, 42, " _"), kPassportZone, "11111"},
      {"wrong classes", with(with(kPassportZone, 0, 4, "0"), 1, 15, "OB1Z"), kPassportZone,
       "11111"},
      {"a lone letter", with(kPassportZone, 0, 33, "K"), kPassportZone, "11111"},
      {"a bad composite", with(kPassportZone, 1, 43, "7"), with(kPassportZone, 1, 43, "7"),
       "11110"},
      {"a bad date", with(kPassportZone, 1, 13, "8"), with(kPassportZone, 1, 13, "8"), "101"},
      {"a lost number", with(kPassportZone, 1, 0, "_"), with(kPassportZone, 1, 0, "<"), "011"},
      {"a short first line",
       {kPassportZone[0].substr(0, 30), kPassportZone[1]},
       kPassportZone,
       "11111"},
      {"a visa", visa, visa, "111"},
      {"a card", {"_" + kCard[0], "1" + kCard[1], "_" + kCard[2]}, kCard, "1111"},
      {"a lost digit", with(kCard, 1, 0, "_"), kCard, "111"},
      {"a bad card", with(kCard, 1, 29, "5"), with(kCard, 1, 29, "5"), "111"},
      {"a misread code", with(kCard, 0, 0, "SB"), with(kCard, 0, 0, "ID"), "1111"},
      {"German", with(kCard, 0, 0, "IOD<<"), with(kCard, 0, 0, "IDD<<"), "1111"},
      {"Danish", with(kCard, 0, 0, "IDDNK"), with(kCard, 0, 0, "IDDNK"), "1111"},
      {"French", with(kFrench, 0, 0, "_"), kFrench, "FRANCE_ID_1994111"},
      {"French, misread", with(kFrench, 0, 2, "E"), kFrench, "FRANCE_ID_1994111"},
      {"Swiss", with(swiss, 0, 17, "0"), swiss, "SWITZERLAND_ID_2004"},
      {"one line", {"D1" + std::string(27, '<') + "4XX"}, {"D1" + std::string(27, '<') + "4"}, "1"},
  };
  for (const auto& test : cases) {
    MrzLines lines = lines_of(test.read);
    EXPECT_EQ(settle(lines), test.outcome) << test.what;
    EXPECT_EQ(texts_of(lines), test.settled) << test.what;
  }
}

TEST(ZoneRules, FieldsAreRepairedOnlyOnRequest) {
  // A 0 and a filler both add nothing to a check sum, so the card's closing 6 still fits. An O
  // counts 24 and at weight 7 adds 168, which breaks it.
  const Lines optional_zero = with(kCard, 1, 18, "0");
  // For the card zones the outcome is 111 with and without repair, so there only the text shows
  // that a repair took place.
  const struct {
    const Lines& zone;
    int position;  // On the second line.
    char best;
    std::string unrepaired;
    std::string repaired;
  } cases[] = {
      {kPassportZone, 5, 'O', "011", "11111"},
      {kPassportZone, 2, '3', "011", "11111"},
      {kPassportZone, 17, '7', "101", "11111"},
      {kPassportZone, 27, '8', "110", "11111"},
      {kPassportZone, 43, '8', "11110", "11111"},
      {optional_zero, 18, 'O', "111", "111"},
      {kCard, 29, '5', "111", "111"},
  };
  for (const auto& test : cases) {
    MrzLines lines = lines_of(test.zone);
    // The true character is the runner-up, at 0.4 against 0.6, and is what a repair has to bring
    // back.
    misread(lines[1].chars[test.position], test.best, 0.6, test.zone[1][test.position], 0.4);
    MrzLines untouched = lines;
    EXPECT_EQ(settle(untouched), test.unrepaired) << test.position;
    EXPECT_EQ(untouched[1].char_at(test.position), test.best);
    EXPECT_EQ(settle(lines, true), test.repaired) << test.position;
    EXPECT_EQ(texts_of(lines), test.zone);
  }
}

TEST(ZoneRules, AMisreadZeroIsMendedRatherThanBalancedByAnother) {
  MrzLines lines = lines_of({"0000000000"});
  // O counts 24 and column 3 has weight 7, so the sum is 168 and the check digit 0 fails. A second
  // O in column 1 would add 72 and make 240, which passes but spoils a character that was read
  // well.
  misread(lines[0].chars[3], 'O', 0.7, '0', 0.3);
  CheckedField number{{lines[0], {0, 9}}};
  EXPECT_TRUE(number.try_confusions({0, 8}));
  EXPECT_EQ(number.text(), "0000000000");  // "0O0O000000" holds too.
}

TEST(ZoneRules, ARepairWritesItsCandidateEvenOnTiedScores) {
  MrzLines lines = lines_of({"7408129"});
  // 740812 sums to 49 + 12 + 0 + 56 + 3 + 2 = 122, so the digit must be 2, although its score of
  // 0.001 is no better than that of the other classes.
  misread(lines[0].chars[6], '9', 0.5, '2', 0.001);
  EXPECT_TRUE(check_date_field({{lines[0], {0, 6}}}, true));
  EXPECT_EQ(lines[0].char_at(6), '2');
}

TEST(ZoneRules, DatesMustExist) {
  for (const char* date : {"000229", "991231", "740430"}) EXPECT_TRUE(mrz_date_valid(date)) << date;
  // 010229 exists neither in 1901 nor in 2001, whereas 000229 above needs 00 to be a leap year.
  // The others have a day or month out of range, a digit too few, or a letter.
  for (const char* date : {"010229", "740431", "741301", "740100", "74081", "74O812"}) {
    EXPECT_FALSE(mrz_date_valid(date)) << date;
  }
}

TEST(ZoneRules, PaddingContinuesThePitchPastABlankCell) {
  // Column 26 is a cell without corners, 27 a filler that was read, and 28 and 29 are missing, so
  // two cells have to be added.
  MrzLines lines = lines_of(with(kCard, 2, 26, " <__"));
  settle(lines);
  EXPECT_DOUBLE_EQ(lines[2].end.x, lines[0].end.x);
  EXPECT_DOUBLE_EQ(lines[2].tetragon.top_right.y, lines[2].tetragon.top_left.y);
  EXPECT_TRUE(lines[2].chars[29].is_filled_in());
}

TEST(ZoneRules, CleanUpTrimsOrdersAndDropsLines) {
  const Image image = make_image({1200, 400});
  // The card's second line comes first and must end up second. The two lines of A, one of 26 cells
  // and one with four blanks among its 27, must go.
  MrzLines lines = lines_of(
      {kCard[1], "AB " + kCard[0] + " C", std::string(26, 'A'), "A A A A " + std::string(19, 'A')});
  ASSERT_OK(clean_up_mrz_lines(image, EQPX_BAND_UPSIDE_DOWN, lines));
  EXPECT_EQ(texts_of(lines), Lines({kCard[0], kCard[1]}));
  EXPECT_EQ(lines[0].chars[0].corners.top_left.x, 200 + 3 * kPitch);
}

TEST(ZoneRules, ALineCapacityTooSmallForAPassportIsRefused) {
  mrz_settings_type settings = init_mrz_settings();
  settings.mrz_max_num_char = 59;
  mrz_info_type info{};
  tetragon_sides_type sides;
  EXPECT_EQ(find_mrz_info(make_image({100, 100}, kWhite), settings, info, sides),
            Status::kImageParam);
}

}  // namespace
}  // namespace eqpx::codeline
