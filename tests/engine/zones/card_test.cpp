/*
 * Covers the arithmetic and text rules behind reading payment cards and identity cards, with
 * hand-made lines, scores and profiles in place of images. The payment card part scores a whole
 * reading, repairs expiry dates and issuer digits from second choices, and places a character
 * grid. The identity card part fits a layout along one axis, keeps boxes inside the page and
 * cleans the text of fields. Small builders such as read_line() and line_of() supply lines whose
 * confidences and boxes are known, so the expected values can be worked out by hand.
 */
#include <gmock/gmock.h>

#include "engine/zones/id_card/field_boxes.h"
#include "engine/zones/id_card/field_text.h"
#include "engine/zones/id_card/layout_fit.h"
#include "engine/zones/payment_card/card_checks.h"
#include "engine/zones/payment_card/payment_card.h"

namespace eqpx {
namespace {

using testing::ElementsAre;

// Patterns are run together without a separator, which stays readable because each has exactly
// four characters.
std::string joined(const Vector<std::array<char, 4>>& prefixes) {
  std::string text;
  for (const auto& prefix : prefixes) text.append(prefix.begin(), prefix.end());
  return text;
}

text_line_type read_line(std::string_view text, double conf, double space_conf) {
  text_line_type line;
  for (char code : text) line.append_char(code, code == ' ' ? space_conf : conf);
  return line;
}

TEST(CardReadings, TheNumbersBlanksDoNotCountButTheDatesDo) {
  // The first line is taken as the card number and the second as the dates.
  text_line_list_type spaced;
  spaced.lines.push_back(read_line("41 11", 0.8, 0.0));
  spaced.lines.push_back(read_line("12 25", 0.6, 0.0));
  // Four number characters at 0.8 and five date characters, the blank among them, at 0.6 or 0.
  EXPECT_DOUBLE_EQ(card_reading_score(spaced), (4 * 0.8 + 4 * 0.6) / 9);

  text_line_list_type third_line = spaced;
  third_line.lines.push_back(read_line("XXXX", 1.0, 1.0));
  // Lines after the second do not affect the score, not even at full confidence.
  EXPECT_DOUBLE_EQ(card_reading_score(third_line), card_reading_score(spaced));
  EXPECT_EQ(card_reading_score({}), 0);
}

TEST(CardReadings, ACardReadAsWellBothWaysStaysTheWayItLies) {
  text_line_list_type kept, other;
  kept.lines.push_back(read_line("4111", 0.7, 0));
  other.lines.push_back(read_line("4111 ", 0.7, 0.99));
  // A tie is not better. The confident blank at the end of the other reading must not tip the
  // balance either.
  EXPECT_FALSE(reads_better(other, kept));
  EXPECT_FALSE(reads_better({}, {}));
  // This raises the mean from 0.7 to 0.7025, enough to win.
  other.lines[0].char_conf[0] = 0.71;
  EXPECT_TRUE(reads_better(other, kept));
}

TEST(CardChecks, ParsePrefixesIntoPatternsOfFour) {
  // Places a short prefix leaves open are filled with '*', blanks after the comma are skipped, and
  // digits beyond the fourth are cut off.
  EXPECT_EQ(joined(parse_prefix_list("34, 37")), "34**37**");
  EXPECT_EQ(joined(parse_prefix_list("4,2720")), "4***2720");
  EXPECT_EQ(joined(parse_prefix_list("12345")), "1234");
  EXPECT_EQ(joined(parse_prefix_list("")), "****");
}

TEST(CardChecks, RepairMonthsAndYearsFromSecondChoices) {
  // The first choices make 13, which is no month. Taking the second choice for the last digit
  // gives 10, and the confidences stay as they were.
  const CheckedPair month = check_expiry_month({{'1', '3'}, {'1', '0'}, {0.9, 0.3}});
  EXPECT_TRUE(month.valid);
  EXPECT_THAT(month.text, ElementsAre('1', '0'));
  EXPECT_THAT(month.conf, ElementsAre(0.9, 0.3));
  // 44, 45, 54 and 55 are all impossible, so the result is marked invalid and a fixed 11 is filled
  // in.
  const CheckedPair none = check_expiry_month({{'4', '4'}, {'5', '5'}, {0.9, 0.9}});
  EXPECT_FALSE(none.valid);
  EXPECT_THAT(none.text, ElementsAre('1', '1'));

  // The range supplies the century. Of 88, 81, 18 and 11 only 81 falls between 1975 and 1985.
  EXPECT_TRUE(check_expiry_year(1975, 1985, {{'8', '1'}, {'8', '1'}, {1, 1}}).valid);
  EXPECT_TRUE(check_expiry_year(2075, 2085, {{'8', '0'}, {'8', '0'}, {1, 1}}).valid);
  const CheckedPair fallback = check_expiry_year(2016, 2027, {{'9', '9'}, {'9', '9'}, {1, 1}});
  EXPECT_FALSE(fallback.valid);
  // No combination fits, and the year filled in, 21, is the middle of 2016 to 2027 rounded down.
  EXPECT_THAT(fallback.text, ElementsAre('2', '1'));

  ExpiryDate date;
  const double conf[] = {1, 1, 0.8, 1, 1, 0.9, 1, 1};
  EXPECT_TRUE(check_expiry_date(2016, 2027, 8, "12/31/26", "12/31/26", conf, date));
  EXPECT_EQ(std::string(date.text.begin(), date.text.end()), "12/26");
  // The day is left out of the result, and the slash that remains brings the confidence of the
  // second slash, 0.9, not the 0.8 of the first.
  EXPECT_DOUBLE_EQ(date.conf[2], 0.9);
}

TEST(CardChecks, IssuerPrefixOverwritesOnlyItsDigits) {
  const Vector<std::array<char, 4>> prefixes = parse_prefix_list("4,51");
  std::array<double, 10> weak{};
  // The first position favours 4 over 5, so the prefix "4" wins against "51".
  weak[4] = 0.2;
  std::array<double, 10> other{};
  const std::span<const double> scores[] = {weak, other, other, other};
  std::string best = "9999", second = "8888", third = "7777";
  double conf[] = {0.1, 0.2, 0.3, 0.4};
  apply_issuer_prefix(prefixes, scores, "0123456789", {best, second, third, conf});
  EXPECT_EQ(best, "4999");
  // The first digit of the losing prefix is kept as the second choice.
  EXPECT_EQ(second[0], '5');
  EXPECT_THAT(conf, ElementsAre(1.0, 0.2, 0.3, 0.4));
}

TEST(CardChecks, GridFallsOnTheFaintColumns) {
  Vector<int> profile(100, 0);
  // Three empty columns surround 5, 15, 25 and so on; the rest of the profile is dense.
  for (int x = 0; x < 100; ++x) profile[x] = std::abs(x % 10 - 5) <= 1 ? 0 : 50;
  const Vector<int> grid = fit_char_grid(5, 100, profile, 10);
  ASSERT_EQ(grid.size(), 6u);
  for (int i = 1; i < 6; ++i) EXPECT_EQ(grid[i] - grid[i - 1], 10);
  // Five characters at a pitch of 10 need only half of the 100 columns, so several positions fit
  // equally well. The test therefore checks the phase and not the starting column.
  EXPECT_EQ(grid[0] % 10, 5);
}

TEST(LayoutFit, DropsTheOutlierAndFallsBackToTheNominalScale) {
  FitPoints points;
  for (int i = 0; i < 4; ++i)
    points.add(1000 * i, 100 * i + 5, false, 1000 * i + 500, 100 * i + 55, false);
  // This moves the page position for 2500 from 255 to 295, while the other points still follow 0.1
  // * x + 5.
  points.p2[2] += 40;  // One edge far off.
  const AxisFit fit = fit_axis_robust(
      points, {.extent = 3500, .nominal_inverse = 10, .tolerance = 3, .tight = 0.1, .loose = 0.2});
  EXPECT_NEAR(fit.scale, 0.1, 1e-9);
  EXPECT_NEAR(fit.offset, 5, 1e-9);
  EXPECT_TRUE(points.skip2[2]);

  FitPoints one;
  one.add(2000, 230, false, 3000, 280, false);  // Too few for a free fit.
  const AxisFit nominal = fit_axis_robust(
      one, {.extent = 1000, .nominal_inverse = 20, .tolerance = 3, .tight = 0.1, .loose = 0.2});
  EXPECT_DOUBLE_EQ(nominal.scale, 0.05);
  // The scale is 1 / 20, and both edges agree on the offset: 230 - 2000 * 0.05 and 280 - 3000 *
  // 0.05 are each 130.
  EXPECT_DOUBLE_EQ(nominal.offset, 130);
}

TEST(FieldBoxes, StayInsideThePageWithTheirSize) {
  Rect left_out{-40, 10, -10, 20};
  fit_box_into_page(left_out, 500, 300);
  EXPECT_EQ(left_out, (Rect{0, 10, 31, 20}));
  EXPECT_EQ(template_width({}), -10000);
  // A half goes up; rounding halves to even would give 2. The value in the next line does not fit
  // an int and comes back as INT_MIN.
  EXPECT_EQ(round_template(2.5), 3);
  EXPECT_EQ(round_template(1e12), INT_MIN);
}

text_line_type line_of(std::string_view text, std::string_view pattern = "") {
  text_line_type line;
  line.field_template = pattern;
  for (size_t i = 0; i < text.size(); ++i) {
    // Character i covers x = 10 * i to 10 * i + 8, so moving an edge of the line decides which
    // characters fall outside it.
    line.append_char(text[i], 0.9, kNoMark, 0, corners_of({10 * int(i), 0, 10 * int(i) + 8, 20}));
  }
  line.corners = corners_of({0, 0, 10 * int(text.size()), 20});
  return line;
}

TEST(FieldText, TrimsMarksByAlignmentAndEndComma) {
  const std::tuple<const char*, bool, bool, bool, const char*> cases[] = {
      {"-AB .", false, false, false, "AB"},
      {"AB ,", true, false, false, "AB,"},
      {"AB.,", true, false, false, "AB."},
      {"-AB", false, true, false, "-AB"},
      {"AB-", false, false, true, "AB-"}};
  // The first flag keeps a comma at the end and closes the blank before it, but after a full stop
  // the comma still goes. The other two protect marks on the left and on the right.
  for (const auto& [text, keep, left, right, expected] : cases) {
    text_line_type line = line_of(text);
    trim_field_marks(line, keep, left, right);
    EXPECT_EQ(line.text, expected) << text;
  }
  text_line_type fixed = line_of("-AB.", "1:1[A-Z]1:1[A-Z]");
  trim_field_marks(fixed, false, false, false);
  // A field with a template is not trimmed, although the flags would allow it at both ends.
  EXPECT_EQ(fixed.text, "-AB.");
}

TEST(FieldText, EmptiesAWeakFieldThatMayBeBlank) {
  text_line_type line = line_of("AB", "1:1[A-Z]1:1[A-Z]");
  line.measure_blanks = true;
  // The mean is 0.4, too weak for a field in which blanks are measured, so both letters are
  // dropped although they fit the template.
  line.char_conf = {0.5, 0.3};
  clean_field_text(line);
  EXPECT_EQ(line.text, "");
  text_line_type outside = line_of("XAB");
  // The second character spans 10 to 18 and crosses the new edge, so it stays.
  outside.corners.top_left.x = 12;  // The first character lies wholly left of the line.
  clean_field_text(outside);
  EXPECT_EQ(outside.text, "AB");
}

}  // namespace
}  // namespace eqpx
