// Reading machine-readable zones and cheque code lines through the C API.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>
#include <span>

#include "tests/host/support/processing.h"
#include "tests/support/documents.h"

namespace test_support {
namespace {

// Pages are drawn at this resolution and the same number is passed on with the image, so a length
// in inches times kDpi is the length in pixels: a passport 4.92 inches wide covers 1230.
constexpr int kDpi = 250;
constexpr int kMargin = 150;

// The band's code once the image has had so many clockwise quarter turns.
constexpr int kOrientations[] = {EQPX_BAND_UPRIGHT, EQPX_BAND_READS_AFTER_CCW_TURN,
                                 EQPX_BAND_UPSIDE_DOWN, EQPX_BAND_READS_AFTER_CW_TURN};

// Tilted by 7 degrees unless a test says otherwise, so that a plain zone_scene(zone) already asks
// for reading off the axis.
Scene zone_scene(const Lines& zone, double degrees = 7) {
  return lay_on_desk(render_mrz_document(zone, kDpi), degrees, kMargin);
}

Scene cheque_scene(std::string_view code_line = kChequeCodeLine, double degrees = 3) {
  return lay_on_desk(render_cheque(code_line, kDpi), degrees, kMargin);
}

// Takes info by value, so a caller's struct, such as an earlier result passed back, stays as it
// was. Reading is switched on here, and callers set only the further options. The status is
// checked with EXPECT because ASSERT needs a function returning void; after a failure the test
// goes on with what info holds.
mrz_info_type read_zone(const HostImage& image, mrz_info_type info = {}) {
  info.read_mrz = 1;
  EXPECT_EQ(EQPX_GetMRZInfo(&info, image), 0);
  return info;
}
mrz_info_type read_zone(const cv::Mat& image, const mrz_info_type& info = {}) {
  return read_zone(host_image(image, kDpi), info);
}

// Both directions are searched on each call, so a cheque lying upside down needs no option of its
// own.
check_info_type read_cheque(const HostImage& image, check_info_type info = {}) {
  info.read_text = info.search_both_directions = 1;
  EXPECT_EQ(EQPX_GetCheckInfo(&info, image), 0);
  return info;
}
check_info_type read_cheque(const cv::Mat& image, const check_info_type& info = {}) {
  return read_cheque(host_image(image, kDpi), info);
}

// Only the first line_count entries count as read.
Lines texts(const mrz_info_type& info) {
  Lines lines;
  for (int i = 0; i < info.line_count; ++i) lines.emplace_back(info.lines[i].text);
  return lines;
}

// Two pointers cannot become ints, so the braces choose the vector's range constructor: the first
// check_count results are copied, rather than a list of two elements made.
std::vector<int> results(const mrz_info_type& info) {
  return {info.check_results, info.check_results + info.check_count};
}

// The distance to the true corners, whichever way round they are named.
double outline_error(const tetragon_type& t, const Corners& truth) {
  // The largest of the four smallest distances, in pixels: one found corner far from all true ones
  // is enough to fail a test, however well the others fit.
  double worst = 0;
  for (double_point_type corner : {t.top_left, t.top_right, t.bottom_left, t.bottom_right}) {
    double nearest = HUGE_VAL;
    for (cv::Point2f p : truth)
      nearest = std::min(nearest, std::hypot(p.x - corner.x, p.y - corner.y));
    worst = std::max(worst, nearest);
  }
  return worst;
}

class EachQuarterTurn : public testing::TestWithParam<int> {};
// The parameter is the number of clockwise quarter turns, 0 to 3, as Range leaves out its end. It
// also indexes kOrientations, so the two must keep the same length and order.
INSTANTIATE_TEST_SUITE_P(BandReading, EachQuarterTurn, testing::Range(0, 4));

TEST_P(EachQuarterTurn, APassportIsReadAndFound) {
  // With a parameter of 2 the page is turned by 187 degrees, and the orientation expected below is
  // kOrientations[2], upside down: the extra 7 degrees must not change the answer.
  const Scene scene = zone_scene(kPassportZone, 90 * GetParam() + 7);
  const mrz_info_type info = read_zone(scene.image, {.find_document = 1});
  // Asserted, since the checks below look into both lines and mean nothing unless both were read.
  ASSERT_EQ(texts(info), kPassportZone);
  EXPECT_EQ(results(info), std::vector(5, 1));
  EXPECT_EQ(info.orientation, kOrientations[GetParam()]);
  // Between 212.5 and 287.5 for a page drawn at 250.
  EXPECT_NEAR(info.resolution, kDpi, 0.15 * kDpi);
  for (const mrz_line_info_type& line : std::span(info.lines, 2)) {
    // F is the mark that a filler put back gets, as the card test below shows; here all characters
    // are printed, so none may carry it.
    EXPECT_EQ(std::string(line.confidence).find('F'), std::string::npos);
    // The straight distance from start to end does not depend on the turn: 4.4 inches are 1100
    // pixels, give or take 20.
    EXPECT_NEAR(std::hypot(line.end_x - line.start_x, line.end_y - line.start_y), 4.4 * kDpi, 20);
    // Holds in all four turns, so a line's corners are named by where they lie in the image and
    // not by the direction of reading.
    EXPECT_LT(line.tetragon.top_left.x, line.tetragon.top_right.x);
    EXPECT_LT(line.tetragon.top_left.y, line.tetragon.bottom_left.y);
  }
  EXPECT_EQ(info.document_found, 1);
  // Compared exactly: the size reported is the nominal one of the document, in its own upright
  // sense, whatever the turn. How well the sides were found shows in the outline, which may be off
  // by 24.6 pixels.
  EXPECT_EQ(info.document_height, 3.46);
  EXPECT_EQ(info.document_width, 4.92);
  EXPECT_LT(outline_error(info.document, scene.corners), 0.02 * 4.92 * kDpi);
}

TEST_P(EachQuarterTurn, AResultPassedBackFindsTheSameLinesAgain) {
  const cv::Mat passport = zone_scene(kPassportZone, 90 * GetParam()).image;
  // The inner call's result becomes the outer call's input, so the second search starts from the
  // lines already found.
  EXPECT_EQ(texts(read_zone(passport, read_zone(passport))), kPassportZone);

  const cv::Mat cheque = cheque_scene(kChequeCodeLine, 90 * GetParam()).image;
  const check_info_type first = read_cheque(cheque);
  EXPECT_EQ(read_cheque(cheque, first).text, kChequeCodeLine);
  // A half turn takes the code line to the other end of the image. Although both directions are
  // searched, the earlier result keeps the search to its old place, and nothing is found there.
  EXPECT_EQ(read_cheque(quarter_turned(cheque, 2), first).found, 0) << "outside the corridor";
}

TEST_P(EachQuarterTurn, AChequeIsReadAndFound) {
  const Scene scene = cheque_scene(kChequeCodeLine, 90 * GetParam() + 3);
  const check_info_type info = read_cheque(scene.image, {.find_check_sides = 1});
  EXPECT_EQ(info.text, kChequeCodeLine);
  EXPECT_EQ(info.code_line_valid, 1);
  EXPECT_EQ(info.position, kOrientations[GetParam()]);
  EXPECT_EQ(info.check_height, 2.75);
  EXPECT_EQ(info.check_width, 6);
  EXPECT_LT(outline_error(info.check_tetragon, scene.corners), 0.02 * 6 * kDpi);
}

TEST_P(EachQuarterTurn, APatternBehindTheZoneIsSuppressed) {
  cv::Mat page = render_mrz_document(kPassportZone, kDpi);
  cv::Mat pattern(page.size(), page.type(), cv::Scalar::all(255));
  // Each line runs down and to the left at 45 degrees. The starts go on past the right border by
  // the page's height, or the lower right corner would stay without a pattern.
  for (int x = 0; x < page.cols + page.rows; x += 9) {
    cv::line(pattern, {x, 0}, {x - page.rows, page.rows}, cv::Scalar::all(150), 2);
  }
  // The darker pixel wins, so the print stays black while the paper takes on the grey lines.
  page = cv::min(page, pattern);
  const cv::Mat image = lay_on_desk(page, 90 * GetParam(), kMargin).image;
  EXPECT_EQ(texts(read_zone(image, {.suppress_background = 1})), kPassportZone);
}

// Past the end of the code line's white strip a pattern begins, which a band binarised sideways
// took in as specks, so that the line read otherwise when turned.
TEST_P(EachQuarterTurn, ACodeLineOnAStripOverAPatternReadsAlike) {
  cv::Mat cheque = render_cheque(kChequeCodeLine, kDpi);
  cv::Mat pattern(cheque.size(), CV_8U);
  // The fixed seed gives the same pattern on every run and for every turn, so only the turn
  // differs between the cases.
  cv::RNG(3).fill(pattern, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(pattern, pattern, {}, 1.2);
  // Stretched so that the darkest grain is 110 and the lightest 255, whatever the blur left of the
  // contrast.
  cv::normalize(pattern, pattern, 110, 255, cv::NORM_MINMAX);
  cv::cvtColor(pattern, pattern, cv::COLOR_GRAY2BGR);
  // Roughly x from 37 to 900 and y from 575 to 670. White in the pattern leaves the cheque
  // unchanged under cv::min, so the strip shows the code line on clean paper.
  const cv::Rect strip(cv::Point(0.15 * kDpi, 2.3 * kDpi), cv::Point(3.6 * kDpi, 2.68 * kDpi));
  pattern(strip).setTo(cv::Scalar::all(255));
  cheque = cv::min(cheque, pattern);
  const cv::Mat image = lay_on_desk(cheque, 90 * GetParam(), kMargin).image;
  EXPECT_EQ(read_cheque(image).text, kChequeCodeLine);
}

TEST(BandReading, ATiltedZoneIsRead) {
  EXPECT_EQ(texts(read_zone(zone_scene(kPassportZone, -18).image)), kPassportZone);
}

TEST(BandReading, AWrongCompositeDigitFailsOnlyItsCheck) {
  Lines zone = kPassportZone;
  zone[1].back() = '7';
  const mrz_info_type info = read_zone(zone_scene(zone).image);
  EXPECT_EQ(texts(info), zone);
  // The composite check comes last in the list. The wrong digit is still reported as printed: a
  // failed check does not alter the text.
  EXPECT_EQ(results(info), std::vector({1, 1, 1, 1, 0}));
}

TEST(BandReading, ACardKeepsItsStateAndGetsLostFillersBack) {
  const Lines zone = {"IDDZAD231458907<<<<<<<<<<<<<<<", "7408122F1204159DZA<<<<<<<<<<<6",
                      "ERIKSSON<<ANNA<MARIA<<<<<<<<<<"};
  Lines printed = zone;
  // Drops the last two fillers from the print only; the reading is expected to have all 30
  // characters again.
  printed[2].resize(28);
  const mrz_info_type info = read_zone(zone_scene(printed).image);
  EXPECT_EQ(texts(info), zone);
  EXPECT_EQ(results(info), std::vector(4, 1));
  // Starts at the first lost character and also requires the string to end after the second, so
  // confidence is as long as the completed line.
  EXPECT_STREQ(info.lines[2].confidence + 28, "FF");
}

TEST(BandReading, AFrenchCardIsRecognised) {
  const Lines zone = {"IDFRABERTHIER<<<<<<<<<<<<<<<<<<<<<<<",
                      "8806923102858CORINNE<<<<<<<6512068F6"};
  const mrz_info_type info = read_zone(zone_scene(zone).image);
  EXPECT_EQ(texts(info), zone);
  EXPECT_STREQ(info.document_kind, "FRANCE_ID_1994");
  EXPECT_EQ(results(info), std::vector(3, 1));
}

// Weighted 3, 7, 1 in turn, the digits 123456781 add up to 151, which is no multiple of 10, so the
// routing number fails its checksum. The text is read either way; transit_validation_type 1 only
// changes whether the line counts as valid.
TEST(BandReading, AWrongRoutingNumberIsValidOnlyUnchecked) {
  const cv::Mat image = cheque_scene("C123456781C 1234567P 0101").image;
  const check_info_type checked = read_cheque(image);
  EXPECT_STREQ(checked.text, "C123456781C 1234567P 0101");
  EXPECT_EQ(checked.code_line_valid, 0);
  EXPECT_EQ(read_cheque(image, {.transit_validation_type = 1}).code_line_valid, 1);
}

TEST(BandReading, EveryDepthIsReadAndLeftAsItWas) {
  cv::Mat passport = zone_scene(kPassportZone).image;
  cv::Mat cheque = cheque_scene().image;
  for (cv::Mat* image : {&passport, &cheque}) image->at<cv::Vec3b>(5, 5) = {255, 255, 255};
  const auto read_both = [&](auto convert) {
    const HostImage zone_image = convert(passport);
    const HostImage cheque_image = convert(cheque);
    EXPECT_EQ(texts(read_zone(zone_image)), kPassportZone);
    EXPECT_EQ(read_cheque(cheque_image).text, kChequeCodeLine);
    // The conversion is run a second time from the same source to get an untouched copy. A norm of
    // 0 means that the call changed no pixel of the image it was given.
    EXPECT_EQ(cv::norm(zone_image.mat(), convert(passport).mat()), 0);
    EXPECT_EQ(cv::norm(cheque_image.mat(), convert(cheque).mat()), 0);
  };
  read_both([](const cv::Mat& image) { return host_image(to_gray(image), kDpi); });
  read_both([](const cv::Mat& image) { return host_bitonal(to_gray(image), kDpi); });
  read_both([](const cv::Mat& image) {
    cv::Mat four_channels;
    cv::cvtColor(image, four_channels, cv::COLOR_BGR2BGRA);
    return host_image(four_channels, kDpi);
  });

  mrz_info_type info{.find_document = 1};
  // A grey passport is read without complaint above, but looking for the document's sides in it is
  // refused.
  EXPECT_EQ(EQPX_GetMRZInfo(&info, host_image(to_gray(passport))), VEQPX_IP_BAD_CHANNEL_ERROR);
}

TEST(BandReading, ImagesWithoutABandAreNoFailure) {
  cv::Mat noise(400, 600, CV_8UC3, cv::Scalar::all(128));
  add_noise(noise, 127);
  for (const cv::Mat& image :
       {render_prose_page({1000, 700}), noise, blank_page({24, 24}, 0), blank_page({3000, 1})}) {
    // The results go in already set to 1 and must come back as 0: a call that finds nothing has to
    // clear what an earlier one left. read_zone also expects status 0 here.
    const mrz_info_type zone = read_zone(image, {.check_results = {1}, .mrz_found = 1});
    EXPECT_EQ(zone.found + zone.mrz_found + zone.line_count + zone.check_results[0], 0);
    EXPECT_EQ(read_cheque(image).found, 0);
  }
  mrz_info_type zone{};
  check_info_type cheque{};
  // One more than a signed 16-bit number can hold. Unlike the tiny images above, which merely
  // contain no band, this size is an error.
  const HostImage too_wide = host_image(blank_page({32768, 24}));
  EXPECT_EQ(EQPX_GetMRZInfo(&zone, too_wide), VEQPX_IP_BAD_WIDTH_HEIGHT_ERROR);
  EXPECT_EQ(EQPX_GetCheckInfo(&cheque, too_wide), VEQPX_IP_BAD_WIDTH_HEIGHT_ERROR);
}

TEST(BandReading, ProcessingCropsAPassportAndReportsItsLines) {
  const Processed result = process(kCropOperations + "_ProcessMrzDoc_",
                                   host_image(zone_scene(kPassportZone).image, kDpi));
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.report().of_lines("OCR Data"), kPassportZone);
  // The crop must have the passport's proportions, about 1.42 wide to 1 high; the factor 1.0 keeps
  // the division from being done in integers.
  EXPECT_NEAR(1.0 * result.front.width / result.front.height, 4.92 / 3.46, 0.03);
}

TEST(BandReading, ProcessingLabelsTheCodeLineOfACheque) {
  const Processed result =
      process(kCropOperations + "_ProcessCheckFront_", host_image(cheque_scene().image, kDpi));
  ASSERT_EQ(result.status, 0);
  // at() throws when the report has no such entry, so an empty list fails the test instead of
  // being read past its end.
  EXPECT_EQ(result.report().of_lines("Label").at(0), "MICR");
  EXPECT_EQ(result.report().of_lines("OCR Data").at(0), kChequeCodeLine);
}

}  // namespace
}  // namespace test_support
