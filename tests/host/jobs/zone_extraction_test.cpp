// Zone extraction through the processing call, with the sample settings files of the examples.
#include <gtest/gtest.h>

#include <iostream>
#include <opencv2/imgproc.hpp>
#include <random>

#include "tests/host/support/processing.h"
#include "tests/support/documents.h"
#include "tests/support/drawn_glyphs.h"

namespace test_support {
namespace {

// Common start of the operation strings below, to which a test appends its tokens. kFlatOperations
// comes from a header included above, so it is initialised first. Tests put their own settings
// after the settings file, where they take effect over the file's values.
const std::string kZones = kFlatOperations + "_DoZoneMasking_";

std::string settings_file(const std::string& name) {
  return "_LoadSettingsFromFile_<" SOURCE_ROOT "/examples/config/" + name + ">";
}

// Whether the line's box holds the ink with at most `slack` pixels to spare on each side.
void expect_on_ink(const Corners& box, const cv::Rect& ink, int slack) {
  // Corner 0 is the top left and corner 3 the bottom right. cv::Rect::br() lies one past the last
  // pixel, so each side may cut off one row or column of ink: with ink from x = 160 to br().x =
  // 260 the last column is 259, and the box must start at 161 or before and end at 258 or after.
  EXPECT_LE(box[0].x, ink.x + 1);
  EXPECT_LE(box[0].y, ink.y + 1);
  EXPECT_GE(box[3].x, ink.br().x - 2);
  EXPECT_GE(box[3].y, ink.br().y - 2);
  EXPECT_GE(box[0].x, ink.x - slack);
  EXPECT_GE(box[0].y, ink.y - slack);
  EXPECT_LE(box[3].x, ink.br().x + slack);
  EXPECT_LE(box[3].y, ink.br().y + slack);
}

TEST(ZoneExtraction, FindsTheFieldsOfAShiftedForm) {
  cv::Mat form = blank_page({1200, 800});
  cv::rectangle(form, {40, 40, 1120, 720}, cv::Scalar::all(0), 3);
  const TextStyle style{.face = Face::kSans};
  // The template puts the fields 10 pixels higher and further left.
  const cv::Rect name = draw_text(form, "ANNA ERIKSSON", {160, 200}, style);
  const cv::Rect order = draw_text(form, "Order 2048", {160, 350}, style);
  draw_text(form, "Harbour Road 5", {160, 500}, style);
  draw_text(form, "Zenith 1200", {160, 575}, style);

  const Processed result =
      process(kZones + "_DoRecognizeTextMP_" + settings_file("form.ini"), host_image(form));
  ASSERT_EQ(result.status, 0);
  const Report report = result.report();
  // Asserted before the boxes are read, since corners() throws for a line that the report does not
  // have.
  ASSERT_EQ(report.of_lines("Label"),
            (std::vector<std::string>{"NAME", "ORDER", "STREET", "CITY"}));
  EXPECT_EQ(
      report.of_lines("OCR Data"),
      (std::vector<std::string>{"ANNA ERIKSSON", "Order 2048", "Harbour Road 5", "Zenith 1200"}));
  expect_on_ink(report.corners("Front Side/Text Lines/Lines/0"), name, 30);
  expect_on_ink(report.corners("Front Side/Text Lines/Lines/1"), order, 30);
}

}  // namespace
}  // namespace test_support

namespace test_support {
namespace {

// Draws a card with two small serif captions, each above a larger sans-serif value, and hands back
// the ink boxes of the values only. Tests use those boxes both to make up a found field and to
// check the reported ones.
cv::Mat id_card(cv::Rect& name, cv::Rect& date) {
  cv::Mat card = blank_page({1000, 630}, 235);
  const TextStyle style{.face = Face::kSans, .size = 50};
  draw_text(card, "Name", {300, 170}, {.face = Face::kSerif, .size = 30});
  name = draw_text(card, "MÜLLER", {300, 240}, style);
  draw_text(card, "Born", {300, 290}, {.face = Face::kSerif, .size = 30});
  date = draw_text(card, "12/03/1985", {300, 360}, style);
  return card;
}

// Settings that claim one field, NAME, was already found at the given box. The lower right corner
// is inclusive, hence the - 1: a box at x = 300 with a width of 200 gives bbX1 = 300 and bbX2 =
// 499. Without a found field the ID card yields no lines at all, as a later test checks.
std::string found_name(const cv::Rect& name) {
  return setting("CZoneExtract.NumFoundFields.Int=1") +
         setting("CZoneExtract.Field.Label.00.String=NAME") +
         setting("CZoneExtract.Field.bbX1.00.Int=" + std::to_string(name.x)) +
         setting("CZoneExtract.Field.bby1.00.Int=" + std::to_string(name.y)) +
         setting("CZoneExtract.Field.bbX2.00.Int=" + std::to_string(name.br().x - 1)) +
         setting("CZoneExtract.Field.bby2.00.Int=" + std::to_string(name.br().y - 1));
}

TEST(ZoneExtraction, ReadsTheFieldsOfAnIdCard) {
  cv::Rect name, date;
  const cv::Mat card = id_card(name, date);
  const std::string operations = kZones + settings_file("id_card.json") + found_name(name);
  const Processed result = process(operations, host_image(card));
  ASSERT_EQ(result.status, 0);
  const Report report = result.report();
  EXPECT_EQ(report.of_lines("Label"), (std::vector<std::string>{"NAME", "BIRTH"}));
  EXPECT_EQ(report.of_lines("OCR Data"), (std::vector<std::string>{"MÜLLER", "12/03/1985"}));
  // A field aligned left reaches as far right as the template lets it.
  for (const auto& [index, ink] : {std::pair{0, name}, std::pair{1, date}}) {
    const Corners box = report.corners("Front Side/Text Lines/Lines/" + std::to_string(index));
    // Rect2f::contains() leaves out the right and bottom edges, so the extra (1, 1) brings the
    // box's last pixel in. The ink's corner is tested two pixels inward.
    EXPECT_TRUE(
        cv::Rect2f(box[0], box[3] + cv::Point2f(1, 1)).contains(ink.tl() + cv::Point(2, 2)));
    EXPECT_GE(box[3].x, ink.br().x - 2);
    EXPECT_GE(box[3].y, ink.br().y - 2);
    EXPECT_LE(box[3].y - box[0].y, 2 * ink.height);
  }

  // Without the card's shape the process refuses the page.
  const Processed shapeless =
      process(operations + setting("CZoneExtract.AspectRatio.Double=-1"), host_image(card));
  EXPECT_EQ(shapeless.status, VEQPX_IP_BAD_WIDTH_HEIGHT_ERROR);
}

}  // namespace
}  // namespace test_support

namespace test_support {
namespace {

constexpr double kCardDpi = 297;

// Adds the relief of `ink` to the card with its top-left corner at `at`.
void emboss(cv::Mat& card, const cv::Mat& ink, cv::Point at, const Relief& relief) {
  cv::Mat padded;
  cv::copyMakeBorder(ink, padded, 6, 6, 6, 6, cv::BORDER_CONSTANT, 0);
  const cv::Mat raised = shade_relief(padded, relief);
  for (int y = 0; y < raised.rows; ++y) {
    for (int x = 0; x < raised.cols; ++x) {
      // Takes the 6 pixels of padding off again, which gave the relief room to spread past the
      // strokes: column 6 of the relief is column 0 of the ink and lands on at.x.
      const cv::Point p = at + cv::Point(x - 6, y - 6);
      // Relief that falls off the card is dropped, since at() must not be given a point outside
      // the matrix.
      if (!cv::Rect(0, 0, card.cols, card.rows).contains(p)) continue;
      cv::Vec3b& pixel = card.at<cv::Vec3b>(p);
      for (int c = 0; c < 3; ++c) {
        // The same amount goes to all three channels, and saturate_cast clamps the sum, so 200 +
        // 80 becomes 255 instead of wrapping to 24.
        pixel[c] = cv::saturate_cast<uint8_t>(pixel[c] + raised.at<float>(y, x));
      }
    }
  }
}

cv::Mat embossed_card(std::string_view number, std::string_view expiry, cv::Scalar ground,
                      const Relief& relief) {
  cv::Mat card(630, 1000, CV_8UC3, ground);
  const int height = cvRound(kEmbossedHeightInches * kCardDpi);
  const double pitch = kEmbossedPitchInches * kCardDpi;
  emboss(card, draw_embossed_line(number, height, pitch), {100, 330}, relief);
  // The expiry date is set at seven tenths of the number's height and ten characters to the inch,
  // 29.7 pixels each. Its top lies 25 pixels below the bottom of the number line.
  emboss(card, draw_embossed_line(expiry, height * 7 / 10, kCardDpi / 10), {360, 330 + height + 25},
         relief);
  return card;
}

TEST(ZoneExtraction, ReadsAnEmbossedCardEitherWayUp) {
  const cv::Mat card = embossed_card("4111 1111 1111 1111", "08/27", {150, 110, 60}, {});
  for (bool upside_down : {false, true}) {
    cv::Mat photo = card.clone();
    if (upside_down) cv::rotate(card, photo, cv::ROTATE_180);
    // The card is drawn at 297 dpi, so that value replaces host_image()'s default of 300.
    const Processed result = process(kZones + settings_file("payment_card.ini"),
                                     host_image(photo, static_cast<int>(kCardDpi)));
    ASSERT_EQ(result.status, 0);
    const Report report = result.report();
    EXPECT_EQ(report.of_lines("Label"), (std::vector<std::string>{"CARD_NUMBER", "EXPIRY_DATE"}));
    EXPECT_EQ(report.of_lines("OCR Data"),
              (std::vector<std::string>{"4111 1111 1111 1111", "08/27"}))
        << "upside down: " << upside_down;
  }
}

}  // namespace
}  // namespace test_support

namespace test_support {
namespace {

// A card number of the 4-4-4-4 layout whose check digit holds.
std::string card_number(std::mt19937& chance) {
  std::string digits = chance() % 2 ? "4" : "5" + std::to_string(1 + chance() % 5);
  while (digits.size() < 15) digits += static_cast<char>('0' + chance() % 10);
  // Luhn checksum, counted from the right end of the fifteen digits, so the digit next to the
  // check digit is doubled. For a 4 and fourteen 1s, the doubled places give 8 + 7 * 2 = 22 and
  // the others 7; the sum of 29 calls for the check digit 1.
  int sum = 0;
  for (int i = 0; i < 15; ++i) {
    int digit = digits[14 - i] - '0';
    // A doubled value above 9 counts as the sum of its digits: 7 becomes 14, then 5.
    if (i % 2 == 0) digit = digit * 2 > 9 ? digit * 2 - 9 : digit * 2;
    sum += digit;
  }
  // The outer remainder handles a sum that is a multiple of ten, where 10 - 0 would give 10 rather
  // than the single digit 0.
  digits += static_cast<char>('0' + (10 - sum % 10) % 10);
  std::string grouped;
  // Puts a space before digits 4, 8 and 12, counted from 0, which gives the layout that the
  // recognised text is compared with.
  for (int i = 0; i < 16; ++i) grouped += (i > 0 && i % 4 == 0 ? " " : "") + digits.substr(i, 1);
  return grouped;
}

TEST(ZoneExtraction, ReadsMostNumbersOfVariedCards) {
  // The draws through `chance` start from a fixed seed, so a run repeats itself on the same build.
  // Adding, removing or moving a draw changes the cards after it, and with them the count that is
  // held against the threshold at the end.
  std::mt19937 chance(7);
  const auto uniform = [&](double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(chance);
  };
  constexpr int kCards = 100;
  int exact = 0, dates = 0;
  for (int i = 0; i < kCards; ++i) {
    const std::string number = card_number(chance);
    const int month = 1 + chance() % 12, year = 18 + chance() % 10;
    const std::string expiry =
        (month < 10 ? "0" : "") + std::to_string(month) + "/" + std::to_string(year);
    const cv::Scalar ground(uniform(30, 220), uniform(30, 220), uniform(30, 220));
    const Relief relief{.bevel = uniform(1, 2.5),
                        .light_degrees = uniform(40, 140),
                        .shading = uniform(30, 80),
                        .tipping = chance() % 4 ? uniform(40, 110) : -uniform(40, 110)};
    cv::Mat card = embossed_card(number, expiry, ground, relief);
    // Artwork behind the digits, and a lens that is not quite sharp.
    const cv::Scalar shade = ground * uniform(0.6, 1.3);
    // The band is a view into the card, so blending into it changes the card itself. Its top row
    // is 499 at most, which keeps the 60 rows within the card's 630.
    cv::Mat band = card(cv::Rect(0, static_cast<int>(uniform(200, 500)), 1000, 60));
    cv::addWeighted(band, 0.5, cv::Mat(band.size(), band.type(), shade), 0.5, 0, band);
    cv::GaussianBlur(card, card, {}, uniform(0.3, 1.2));
    // Turns by up to 1.5 degrees about the centre of the 1000 x 630 card. The border replication
    // in the next call fills the exposed corners with the card's edge colours rather than black.
    const cv::Mat turn = cv::getRotationMatrix2D({500, 315}, uniform(-1.5, 1.5), 1);
    cv::warpAffine(card, card, turn, card.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    light_unevenly(card, uniform(0.75, 1.1), uniform(0.75, 1.1));
    add_noise(card, 10, i + 1);
    if (chance() % 2) cv::rotate(card, card, cv::ROTATE_180);
    const Processed result = process(kZones + settings_file("payment_card.ini"),
                                     host_image(card, static_cast<int>(kCardDpi)));
    ASSERT_EQ(result.status, 0);
    const std::vector<std::string> texts = result.report().of_lines("OCR Data");
    // The size is checked before each access, because a card may yield no lines or only one.
    exact += !texts.empty() && texts[0] == number;
    dates += texts.size() > 1 && texts[1] == expiry;
  }
  std::cout << "exact numbers: " << exact << " of " << kCards << ", dates: " << dates << "\n";
  // Up to ten of the hundred numbers may be misread. The date count is only printed and has no
  // threshold.
  EXPECT_GE(exact, 90);
}

}  // namespace
}  // namespace test_support

namespace test_support {
namespace {

cv::Mat two_field_form(cv::Rect& name, cv::Rect& order) {
  cv::Mat form = blank_page({1200, 800});
  const TextStyle style{.face = Face::kSans};
  name = draw_text(form, "ANNA ERIKSSON", {160, 200}, style);
  order = draw_text(form, "Order 2048", {160, 350}, style);
  return form;
}

TEST(ZoneExtraction, FitsTheEdgesOfWholeZoneFields) {
  cv::Rect name, order;
  const cv::Mat form = two_field_form(name, order);
  // NumZones cuts the template of form.ini down to its first two zones, so STREET and CITY are not
  // expected here.
  const Processed result =
      process(kZones + "_DoRecognizeTextMP_" + settings_file("form.ini") +
                  setting("CZoneExtract.UseExactBB.Int=1") + setting("CZoneExtract.NumZones.Int=2"),
              host_image(form));
  ASSERT_EQ(result.status, 0);
  const Report report = result.report();
  EXPECT_EQ(report.of_lines("Label"), (std::vector<std::string>{"NAME", "ORDER"}));
  EXPECT_EQ(report.of_lines("OCR Data"), (std::vector<std::string>{"ANNA ERIKSSON", "Order 2048"}));
  expect_on_ink(report.corners("Front Side/Text Lines/Lines/0"), name, 30);
}

TEST(ZoneExtraction, LeavesGrayFormsAndCardsWithoutFoundFieldsAlone) {
  cv::Rect name, order;
  // to_gray() leaves one channel, so host_image() makes an 8-bit image. The template that reads
  // the colour form then reports no lines, yet the status stays 0.
  const Processed gray =
      process(kZones + settings_file("form.ini"), host_image(to_gray(two_field_form(name, order))));
  ASSERT_EQ(gray.status, 0);
  EXPECT_EQ(gray.report().number("Front Side/Text Lines/Num"), 0);

  cv::Rect date;
  // The call of ReadsTheFieldsOfAnIdCard without found_name(): the page is accepted, but no field
  // is reported.
  const Processed unfound =
      process(kZones + settings_file("id_card.json"), host_image(id_card(name, date)));
  ASSERT_EQ(unfound.status, 0);
  EXPECT_EQ(unfound.report().number("Front Side/Text Lines/Num"), 0);
}

TEST(ZoneExtraction, ReportsCardLabelsWithoutRecognition) {
  const cv::Mat card = embossed_card("4111 1111 1111 1111", "08/27", {150, 110, 60}, {});
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {setting("CZoneExtract.PerformRecognition=0"), {"CARD_NUMBER", "EXPIRY_DATE"}},
      {setting("CZoneExtract.NumZones.Int=1"), {"CARD_NUMBER"}}};
  for (const auto& [change, labels] : cases) {
    const Processed result = process(kZones + settings_file("payment_card.ini") + change,
                                     host_image(card, static_cast<int>(kCardDpi)));
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(result.report().of_lines("Label"), labels) << change;
  }
}

}  // namespace
}  // namespace test_support

namespace test_support {
namespace {

// Found boxes anywhere, and pages with nothing on them, end in a status and never worse.
TEST(ZoneExtraction, SurvivesWildBoxesAndEmptyPages) {
  cv::Rect name, date;
  const cv::Mat card = id_card(name, date);
  std::mt19937 chance(3);
  for (int i = 0; i < 12; ++i) {
    // Offsets reach from -50 to 1049 and from -40 to 659, so boxes can start off the 1000 x 630
    // card on any side. chance() is unsigned, so a remainder smaller than the offset wraps around
    // and becomes negative only on conversion to int.
    const int x = chance() % 1100 - 50, y = chance() % 700 - 40;
    // The + 1 keeps width and height at 1 or more, so the right and lower bounds that found_name()
    // writes never precede the left and upper ones.
    const cv::Rect wild(x, y, chance() % 400 + 1, chance() % 120 + 1);
    const Processed result =
        process(kZones + settings_file("id_card.json") + found_name(wild), host_image(card));
    EXPECT_LE(result.status, 0);
  }
  cv::Mat noise(630, 1000, CV_8UC3);
  cv::randu(noise, 0, 255);
  for (const char* file : {"payment_card.ini", "form.ini"}) {
    const Processed result = process(kZones + settings_file(file), host_image(noise, 297));
    EXPECT_EQ(result.status, 0) << file;
  }
}

}  // namespace
}  // namespace test_support

namespace test_support {
namespace {

// The date and the remarks sit close together: they are found together, from their joint ink.
TEST(ZoneExtraction, PlacesAGroupOfFieldsTogether) {
  cv::Rect name, date;
  cv::Mat card = id_card(name, date);
  draw_text(card, "KEINE", {300, 420}, {.face = Face::kSans, .size = 50});
  std::string moved;
  for (const auto& [key, value] :
       {std::pair{"Max_bbY1", 5900}, std::pair{"Max_bbY2", 7300}, std::pair{"LineMedianY1", 6032},
        std::pair{"LineMedianY", 6349}, std::pair{"LineMedianY2", 6667}}) {
    // Keys that begin with Line take a zone and a line index, the others a zone index alone:
    // LineMedianY1 becomes CZoneExtract.LineMedianY1.02.00.Int=6032 and Max_bbY1 becomes
    // CZoneExtract.Max_bbY1.02.Int=5900.
    const std::string suffix = std::string(key).starts_with("Line") ? ".02.00.Int=" : ".02.Int=";
    moved += setting("CZoneExtract." + std::string(key) + suffix + std::to_string(value));
  }
  const Processed result =
      process(kZones + settings_file("id_card.json") + found_name(name) + moved, host_image(card));
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.report().of_lines("OCR Data"),
            (std::vector<std::string>{"MÜLLER", "12/03/1985", "KEINE"}));
}

}  // namespace
}  // namespace test_support

namespace test_support {
namespace {

// A line of boxes: the groups are placed by their widths, and the field covers only the groups of
// its label.
TEST(ZoneExtraction, PlacesFixedWidthGroups) {
  cv::Mat form = blank_page({1200, 800});
  const TextStyle style{.face = Face::kSans};
  // The three groups start at 170, 320 and 420 pixels, each with its text 12 pixels further in.
  // Only the last is expected in the report, so the other two check that their ink is left out.
  draw_text(form, "AB", {170 + 12, 700 + 8}, style);
  const cv::Rect slash = draw_text(form, "/", {320 + 12, 700 + 8}, style);
  const cv::Rect number = draw_text(form, "4711", {420 + 12, 700 + 8}, style);

  const Processed result =
      process(kZones + "_DoRecognizeTextMP_" + settings_file("boxed_form.ini"), host_image(form));
  ASSERT_EQ(result.status, 0);
  const Report report = result.report();
  ASSERT_EQ(report.of_lines("Label"), (std::vector<std::string>{"REFERENCE"}));
  EXPECT_EQ(report.of_lines("OCR Data"), (std::vector<std::string>{"4711"}));
  // The profile stops short of the zone's last columns, which the shrunk zone ends at.
  const Corners box = report.corners("Front Side/Text Lines/Lines/0");
  EXPECT_GT(box[0].x, slash.br().x);
  EXPECT_LE(box[0].x, number.x + 1);
  EXPECT_GE(box[3].x, number.br().x - 8);
  EXPECT_LE(box[0].y, number.y + 1);
  EXPECT_GE(box[3].y, number.br().y - 2);
}

}  // namespace
}  // namespace test_support

namespace test_support {
namespace {

// A fourth zone of the card, below the others, for printed digits.
std::string digits_zone(const std::string& label, const std::string& more) {
  std::string keys = setting("CZoneExtract.NumZones.Int=4");
  for (const auto& [key, value] :
       {std::pair{"Max_bbX1.03", "2800"}, std::pair{"Max_bbY1.03", "8100"},
        std::pair{"Max_bbX2.03", "8000"}, std::pair{"Max_bbY2.03", "9600"},
        std::pair{"LineMedianX1.03.00", "3000"}, std::pair{"LineMedianX2.03.00", "6500"},
        std::pair{"LineMedianY1.03.00", "8650"}, std::pair{"LineMedianY.03.00", "8968"},
        std::pair{"LineMedianY2.03.00", "9206"}, std::pair{"LineHeight.03.00", "635"},
        std::pair{"LineWidth.03.00", "3500"}, std::pair{"LineMaxWidth.03.00", "5000"}}) {
    keys += setting("CZoneExtract." + std::string(key) + ".Int=" + value);
  }
  // The template goes in as a JSON object, as its value holds the square brackets that setting()
  // puts around a token. `more` comes last, so a case's own settings follow those of the zone.
  return keys + setting("CZoneExtract.LineAlignedLeft.03.00.Bool=1") +
         setting("CZoneExtract.LineLabels.03.00.String=" + label) +
         setting("CZoneExtract.LineLabelsFontNetworkName.03.00.String=MP_GENERIC") +
         "_LoadInlineSetting_{\"CZoneExtract.LineLabelsTemplate.03.00.String\": "
         "\"1:1[0-9]1:1[0-9]1:1[0-9]\"}" +
         more;
}

// A security code is read first with the network for such digits; a field that reads badly is
// read again the other way, with the network it names.
TEST(ZoneExtraction, ReadsSecurityCodesAndWeakFieldsAgain) {
  cv::Rect name, date;
  cv::Mat card = id_card(name, date);
  draw_text(card, "428", {300, 598}, {.face = Face::kSans, .size = 50});
  // With method 9 the field is not read and with method 3 it is, so this pair makes the first
  // reading fail and the second succeed. The last part of the test sets 9 for both.
  const std::string unreadable = setting("CZoneExtract.Binarization_Method.03.Int=9") +
                                 setting("CZoneExtract.Alt_Binarization_Method.03.Int=3");
  // OCR_System tells which reading was kept. CVV has MP_GENERIC only after a failed first reading,
  // CODE in both cases, because that is the network digits_zone() names.
  const struct {
    std::string zone;
    const char* system;
  } cases[] = {{digits_zone("CVV", ""), ""},
               {digits_zone("CVV", unreadable), "MP_GENERIC"},
               {digits_zone("CODE", ""), "MP_GENERIC"},
               {digits_zone("CODE", unreadable), "MP_GENERIC"}};
  for (const auto& c : cases) {
    const Processed result = process(
        kZones + settings_file("id_card.json") + found_name(name) + c.zone, host_image(card));
    ASSERT_EQ(result.status, 0);
    const Report report = result.report();
    ASSERT_EQ(report.of_lines("OCR Data"),
              (std::vector<std::string>{"MÜLLER", "12/03/1985", "428"}));
    EXPECT_EQ(report.text("Front Side/Text Lines/Lines/2/OCR_System"), c.system);
  }

  // Without the second reading the field stays unread and is dropped.
  const Processed unread =
      process(kZones + settings_file("id_card.json") + found_name(name) +
                  digits_zone("CODE", setting("CZoneExtract.Binarization_Method.03.Int=9") +
                                          setting("CZoneExtract.Alt_Binarization_Method.03.Int=9")),
              host_image(card));
  ASSERT_EQ(unread.status, 0);
  EXPECT_EQ(unread.report().of_lines("Label"), (std::vector<std::string>{"NAME", "BIRTH"}));
}

}  // namespace
}  // namespace test_support

namespace test_support {
namespace {

// A field that may be a lone dash is centred on the dash that it holds, whatever its thickness.
TEST(ZoneExtraction, CentresAFieldOnItsDash) {
  cv::Rect name, date;
  cv::Mat card = id_card(name, date);
  // Drawn as a filled bar instead of text, so its middle is known exactly: 500 + 16 / 2 = 508.
  const cv::Rect dash(300, 500, 60, 16);
  cv::rectangle(card, dash, cv::Scalar::all(0), cv::FILLED);
  const std::string may_be_dash =
      "_LoadInlineSetting_{\"CZoneExtract.LineLabelsTemplate.02.00.String\": "
      "\"1:9999[A-Z ];1:1[-]\"}" +
      setting("CZoneExtract.ReportEmptyFields=1");
  const Processed result = process(
      kZones + settings_file("id_card.json") + found_name(name) + may_be_dash, host_image(card));
  ASSERT_EQ(result.status, 0);
  const Report report = result.report();
  ASSERT_EQ(report.of_lines("Label"), (std::vector<std::string>{"NAME", "BIRTH", "REMARKS"}));
  // Found by its edges alone, the line would take the whole field, ten rows lower.
  const Corners box = report.corners("Front Side/Text Lines/Lines/2");
  // With a tolerance of 4 the middle may lie from 504 to 512, so a line ten rows lower, at 518,
  // fails.
  EXPECT_NEAR((box[0].y + box[3].y) / 2, dash.y + dash.height / 2, 4);
}

}  // namespace
}  // namespace test_support
