/*
 * Renders text, reads it back through the recognizer's entry points and compares text, marks,
 * words and positions. The helpers divide the work: print() draws one line on a page of its own,
 * line_for() fills in the settings the reading depends on, and read() runs the bitonal path and
 * returns the finished line. Field templates, labels and language flags go in with the line and
 * steer which characters, dates and accents may come out. The gray tests use separate entry
 * points, for a zone and for a list of lines on a page.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "engine/core/bits.h"
#include "engine/records/network_slots.h"
#include "engine/text/recognition/gray/gray_zone.h"
#include "engine/text/recognition/language/language_options.h"
#include "engine/text/recognition/recognize_text.h"
#include "tests/engine/support/images.h"
#include "tests/support/text_renderer.h"

namespace eqpx {
namespace {

using namespace test_support;

cv::Mat print(std::string_view text, const TextStyle& style = {}, int paper = 255) {
  // The width allows one type size for each character, and the text's origin lies at two thirds of
  // the height, which leaves room for descenders.
  cv::Mat page(2 * style.size, 30 + count_of(text) * style.size, CV_8UC1, cv::Scalar(paper));
  draw_text(page, text, {20, 4 * style.size / 3}, style);
  return page;
}

text_line_type line_for(std::string_view field_template = "", std::string_view labels = "") {
  text_line_type line;
  line.kind = LineKind::kMachinePrint;
  line.direction = LineDirection::kHorizontal;
  line.net_index = char_slot::kGeneric;
  line.field_template = field_template;
  line.field_labels = labels;
  line.space_gap_percent = 35;
  line.keep_wide_spaces = true;
  return line;
}

// The line is taken by value, so a caller can read several pages with the same settings, or change
// one flag and read again, without carrying over the earlier result.
text_line_type read(const cv::Mat& page, text_line_type line = line_for()) {
  EXPECT_OK(recognize_bitonal_zone(line, to_bitonal(page)));
  return line;
}

// A template with one position for each class.
std::string positions(std::initializer_list<std::string_view> classes) {
  // For example, {"A-Z", "0-9"} becomes 1:1[A-Z]1:1[0-9].
  std::string text;
  for (std::string_view one : classes) text += "1:1[" + std::string(one) + "]";
  return text;
}

TEST(LineReading, TellsTwinsApartByPlaceAndContext) {
  for (Face face : {Face::kSerif, Face::kSans, Face::kSansBold}) {
    // S and s, P and p or O, o and 0 differ in little more than size, and no template is given, so
    // position on the line and neighbouring characters have to settle them.
    for (const char* text : {"Sam saw Pat pop Zoe a box", "Room 2005 holds 9 eggs, 40 more.",
                             "a mild little line will fit.", "The well-known Kirk",
                             "Jo enjoyed \"hi\" (and didn't hop)"}) {
      EXPECT_STREQ(read(print(text, {.face = face})).text.c_str(), text);
    }
  }
}

TEST(LineReading, ReadsLightTextAndBoxesItsWords) {
  cv::Mat page(200, 700, CV_8UC1, cv::Scalar(0));
  const TextStyle style = {.face = Face::kSans, .ink = cv::Scalar::all(255)};
  draw_text(page, "Hello", {100, 120}, style);
  const cv::Rect second = draw_text(page, "world", {260, 120}, style);
  text_line_type line = line_for();
  // The text is white on black, and this entry point receives the whole page, so the line itself
  // must say that its ink is light and where it lies.
  line.inverted = true;
  line.corners = corners_of({90, 70, 500, 140});
  ASSERT_OK(recognize_text_line_bitonal(line, to_bitonal(page)));
  EXPECT_EQ(line.text, "Hello world");
  ASSERT_EQ(line.words.size(), 2u);
  // Five letters and the blank come before the second word.
  EXPECT_EQ(line.words[1].text_offset, 6);
  EXPECT_NEAR(line.words[1].corners.top_left.x, second.x, 1);
  // Positions are in page coordinates: text drawn at y = 120 has its lowest row at about 119.
  EXPECT_NEAR(line.baseline_fit.baseline, 119, 2);
}

TEST(LineReading, FitsTemplates) {
  const std::string_view d = "0-9";
  // The template decides over what was printed: it adds the blank in "4 7", turns a blank into the
  // hyphen of "47-25" and drops the point from "4 . 7". A semicolon separates alternatives, and
  // BEN fits only the second one, with its three letters.
  const struct {
    const char* printed;
    std::string field_template;
    const char* expected;
  } cases[] = {
      {"SO10", positions({"A-Z", "A-Z", d, d}), "SO10"},
      {"47", positions({d, " ", d}), "4 7"},
      {"47 25", positions({d, d, "-", d, d}), "47-25"},
      {"4 . 7", positions({d, d}), "47"},
      {"BEN", positions({d, d}) + ";" + positions({"A-Z", "A-Z", "A-Z"}), "BEN"},
      {"K", "1:1[A];1:9999[A-Z ]", "K"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(read(print(c.printed), line_for(c.field_template)).text, c.expected);

  // The reading itself is a plain E; the accent demanded by the template is reported in
  // char_marks.
  EXPECT_EQ(read(print("E"), line_for("1:1[É]")).char_marks, "'");
  // The marks are looked up in the alternative that won, run alternatives counted.
  EXPECT_EQ(read(print("E"), line_for("1:1[A];1:9999[B];1:1[É]")).char_marks, "'");
  // Both alternatives admit the printed E, and the mark shows that the first one was taken.
  EXPECT_EQ(read(print("E"), line_for("1:1[É];1:1[E]")).char_marks, "'");
}

TEST(LineReading, RefusesTemplatesThatCannotBeWalked) {
  const struct {
    const char* printed;
    const char* field_template;
    const char* labels;
  } cases[] = {
      {"A", "1:1[\t]", ""},        // admits nothing the network can say
      {"A", "1:1[1:1[A]", ""},     // a position whose class is empty
      {"AB", "1:1[A]1:2[B]", ""},  // more positions than "1:1[" items
      {"12 NO", "1:1[0-9]1:1[0-9]1:1[ ]1:1[A-Z]1:1[A-Z]", "dd MMM yy"},  // a month past the end
  };
  for (const auto& c : cases) {
    // In the last case MMM covers positions 3 to 5, counted from 0, but the template ends at 4.
    // Such a line has to return an error and not a reading.
    text_line_type line = line_for(c.field_template, c.labels);
    EXPECT_EQ(recognize_bitonal_zone(line, to_bitonal(print(c.printed))), Status::kImageProcessing)
        << c.field_template;
  }
}

TEST(LineReading, CutsCharactersThatTouch) {
  cv::Mat page = print("BE", {.face = Face::kSans, .pitch = 27});
  // The stroke bridges the space between B and E, so the two letters arrive as one connected shape
  // that has to be cut.
  cv::line(page, {35, 65}, {60, 65}, cv::Scalar(0), 2);
  EXPECT_EQ(read(page).text, "BE");
}

TEST(LineReading, MakesDatesValid) {
  const std::string_view d = "0-9";
  const std::string_view a = "A-Z";
  const std::string numeric = positions({d, d, "/", d, d, "/", d, d, d, d});
  EXPECT_EQ(read(print("30/04/2019"), line_for(numeric, "dd/MM/yyyy")).text, "30/04/2019");
  const String repaired = read(print("30/02/2819"), line_for(numeric, "dd/MM/yyyy")).text;
  // No February has 30 days, so the day must change, but which day is chosen is left open.
  // Comparing strings works here because both sides have two digits.
  EXPECT_LE(repaired.substr(0, 2), "29");
  EXPECT_EQ(repaired.substr(2), "/02/2019");

  text_line_type named = line_for(positions({d, d, " ", a, a, a, " ", d, d}), "dd MMM yy");
  EXPECT_EQ(read(print("12 NOX 75"), named).text, "12 NOX 75") << "no language, no name";
  named.language_flags[kEng] = true;
  // With English month names available, NOX is one letter away from NOV.
  EXPECT_EQ(read(print("12 NOX 75"), named).text, "12 NOV 75");

  text_line_type twice = line_for(positions({a, a, a, "/", a, a, a, d, d}), "ENG/ITAyy");
  twice.language_flags[kEng] = twice.language_flags[kIta] = true;
  // The second name follows the month of the first in the other language. It shrinks from three
  // letters to two, so the characters after it have to move up.
  EXPECT_EQ(read(print("AUG/XXX75"), twice).text, "AUG/AG75");
}

TEST(LineReading, KeepsOnlyTheMarksOfTheLinesLanguages) {
  text_line_type line = line_for("1:9999[A-Z ]");
  line.net_index = char_slot::kLatinGeneric;
  const cv::Mat page = print("HÄGER", {.face = Face::kSansBold});
  // The line names no language yet, so even the dots on the Ä are dropped; '&' is the entry for a
  // character without a mark.
  EXPECT_EQ(read(page, line).char_marks, "&&&&&");
  set_language_options_from_country(line, "AUT", "");
  const text_line_type german = read(page, line);
  EXPECT_EQ(german.text, "HAGER");
  EXPECT_EQ(german.char_marks, "&:&&&");

  // Other networks look for no marks, so none has a confidence.
  const text_line_type plain = read(page);
  EXPECT_EQ(plain.text, "HAGER");
  // One zero for each of the five characters.
  EXPECT_EQ(std::ranges::count(plain.char_mark_conf, 0.0), 5);
}

TEST(LineReading, TheLastWordTakesTheRest) {
  std::string text;
  for (int i = 0; i < 70; ++i) text += "Hen ";
  const text_line_type line = read(print(text, {.size = 40}));
  // Seven of the 70 words are left in the last one, so 63 stand before it and the limit works out
  // at 64.
  ASSERT_EQ(count_of(line.words), kMaxLineWords);
  EXPECT_EQ(line.text.substr(line.words.back().text_offset), "Hen Hen Hen Hen Hen Hen Hen");
}

TEST(LineReading, SurvivesAnythingWithinItsLimits) {
  const ImageFormat bitonal = ImageFormat{}.as_bitonal().at_dpi(300, 300);
  Image comb = make_image(bitonal.sized(9000, 30), kWhite);
  // Two black columns in every eight give 1125 bars, a crowd of separate shapes for the limit on
  // line length to hold against.
  for (int x = 0; x < comb.width(); x += 8) bitonal_fill_rect(comb, {x, 2, x + 1, 27}, false);
  const Image images[] = {
      std::move(comb), random_image(bitonal.sized(300, 24)), random_image(bitonal.sized(1, 90)),
      make_image(bitonal.sized(90, 1), kBlack), make_image(bitonal.sized(40, 40), kBlack)};
  for (const Image& image : images) {
    for (const char* field_template : {"", "1:1[0-9]1:1[ ]1:1[.]1:1[A-Z]"}) {
      text_line_type line = line_for(field_template, "dd MMM4 yyyy");
      line.net_index = char_slot::kLatinGeneric;
      // Both flags are set in a single case, the comb together with the template.
      line.bold_strokes = line.candidate_pass = &image == &images[0] && *field_template;
      // A month's name of four letters lies past the end of the template.
      const Status status = recognize_bitonal_zone(line, image);
      // An error is acceptable only where a template was given; without one the call has to
      // succeed even on noise.
      EXPECT_TRUE(status == Status::kOk || (*field_template && status == Status::kImageProcessing));
      EXPECT_LE(count_of(line.text), kMaxLineChars);
    }
  }
}

TEST(GrayZone, CutsEachCharacterAtAThresholdOfItsOwn) {
  // The paper on the left is darker than the ink on the right.
  cv::Mat zone(80, 420, CV_8UC1, cv::Scalar(220));
  zone.colRange(0, 200) = 70;
  // One cut for the whole zone would have to lie between 5 and 70 for this half and between 80 and
  // 220 for the other, and no value does both.
  draw_text(zone, "HERB", {30, 58}, {.face = Face::kSans, .ink = cv::Scalar::all(5)});
  draw_text(zone, "4725", {250, 58}, {.face = Face::kSans, .ink = cv::Scalar::all(80)});
  text_line_type line = line_for("1:9999[A-Z0-9 ]");
  Image composed;
  ASSERT_OK(recognize_gray_text_zone({}, true, line, composed, to_image(zone)));
  EXPECT_EQ(line.text, "HERB 4725");

  // Line and image still hold the first reading, so this also shows that both are replaced: the
  // text becomes empty and the composed image entirely white.
  ASSERT_OK(recognize_gray_text_zone({}, true, line, composed, to_image(print("   "))));
  EXPECT_EQ(line.text, "");
  EXPECT_EQ(cv::countNonZero(~to_mat(composed)), 0);
}

TEST(GrayPage, ReadsLightLinesAndDropsBlankOnes) {
  cv::Mat page(300, 500, CV_8UC1, cv::Scalar(30));
  const cv::Rect ink = draw_text(page, "Garden", {200, 100}, {.ink = cv::Scalar::all(150)});
  text_line_list_type list{.lines = {line_for(), line_for()}};
  // This area holds nothing but paper, so the line is removed from the list and the second one
  // moves to the front.
  list.lines[0].corners = corners_of({20, 200, 300, 250});
  list.lines[1].corners = corners_of({ink.x, ink.y, ink.br().x, ink.br().y});
  list.lines[1].inverted = true;
  const rec_text_settings_type settings = {0, true, false, true, 1};
  ASSERT_OK(recognize_text_lines(list, to_image(page), settings));
  ASSERT_EQ(list.lines.size(), 1u);
  EXPECT_EQ(list.lines[0].text, "Garden");
  EXPECT_NEAR(list.lines[0].char_boxes[0].top_left.x, ink.x, 2);

  // With its top corners exchanged the line has no usable outline, which is reported as an error
  // and not treated like a blank line.
  std::swap(list.lines[0].corners.top_left, list.lines[0].corners.top_right);
  EXPECT_EQ(recognize_text_lines(list, to_image(page), settings), Status::kImageProcessing);
}

}  // namespace
}  // namespace eqpx
