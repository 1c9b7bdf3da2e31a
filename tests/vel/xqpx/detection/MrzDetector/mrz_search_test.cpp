/*
 * Covers the search for the MRZ zone itself, from a full page down to its single decisions. The
 * page test runs the whole search, turns the image by the angle it reports and searches again to
 * confirm the result. The others call the parts with hand-made rows of boxes: filtering boxes by
 * shape, telling neighbouring lines, choosing the layout and estimating the resolution. Layouts
 * are given as two lists matched by index, and the answer is an index into them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "tests/support/documents.h"
#include "vel/xqpx/detection/MrzDetector/mrz_detector.h"
#include "vel/xqpx/detection/MrzDetector/mrz_detector_detail.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

configuration::Configuration layouts() {
  configuration::Configuration tree;
  tree.loadFromString(
      L"<Configuration><Section name=\"M\">"
      L"<Parm name=\"DetectorType\" type=\"string\" value=\"MrzDetector\"/>"
      L"<Parm name=\"MaxSideSize\" type=\"int\" value=\"4000\"/>"
      L"<List name=\"MRZLines\"><Parm type=\"int\" value=\"3\"/><Parm type=\"int\" value=\"2\"/>"
      L"<Parm type=\"int\" value=\"2\"/></List>"
      L"<List name=\"MRZCharacters\"><Parm type=\"int\" value=\"30\"/>"
      L"<Parm type=\"int\" value=\"36\"/><Parm type=\"int\" value=\"44\"/></List>"
      L"</Section></Configuration>");
  return tree;
}

// A passport zone without the narrow I and 1, whose boxes would fall below the least size.
const test_support::Lines kWideZone = {"P<UTOERAKSSON<<ANNA<MARAA<<<<<<<<<<<<<<<<<<<",
                                       "L898902C36UTO7408822F2204859ZE284226B<<<<<20"};

// Boxes are 22 wide and repeat every 30 pixels, which leaves gaps of 8.
std::vector<cv::Rect> row(int count, int y, int height = 30) {
  std::vector<cv::Rect> boxes;
  for (int i = 0; i < count; ++i) boxes.emplace_back(10 + 30 * i, y, 22, height);
  return boxes;
}

// The zone, its layout and its orientation, which must be the one that turns the image upright.
TEST(MrzSearch, FindsAZoneAndItsOrientationInEveryQuarterTurn) {
  const cv::Mat page = test_support::render_mrz_document(kWideZone, 500);
  cv::Mat grey;
  cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
  // Each search builds its own detector, so no orientation is carried over from the previous
  // image. The orientation is copied out because the detector ends with the call.
  const auto search = [](const cv::Mat& image, MrzOrientation& orientation) {
    MrzDetector detector;
    detector.configure(layouts(), L"M");
    MrzDetectorDetail& detail = detector.detail();
    // -5 is no valid index, so a layout of 2 can only have been written by the search.
    int layout = -5;
    const Mrz zone = detail.detectMrz(image, detail.mrzLines, detail.mrzCharacters, layout, false);
    orientation = detail.orientation;
    EXPECT_EQ(zone.Lines().size(), 2u);
    return layout;
  };
  std::vector<int> codes;
  for (int turn : {-1, int(cv::ROTATE_90_CLOCKWISE), int(cv::ROTATE_180),
                   int(cv::ROTATE_90_COUNTERCLOCKWISE)}) {
    cv::Mat turned = grey;
    if (turn >= 0) cv::rotate(grey, turned, turn);
    MrzOrientation orientation;
    EXPECT_EQ(search(turned, orientation), 2) << turn;
    codes.push_back(orientation.code);
    // Counter-clockwise degrees to upright, in quarter turns.
    const double degrees = orientation.RotationAngleToUpright();
    // An angle of 0 leaves the image as it is, since none of the conditions below applies.
    cv::Mat upright = turned;
    if (degrees == 90) cv::rotate(turned, upright, cv::ROTATE_90_COUNTERCLOCKWISE);
    if (degrees == -90) cv::rotate(turned, upright, cv::ROTATE_90_CLOCKWISE);
    if (degrees == 180) cv::rotate(turned, upright, cv::ROTATE_180);
    MrzOrientation again;
    search(upright, again);
    // This checks the sign of the angle too: a quarter turn the wrong way would leave the zone
    // upside down.
    EXPECT_TRUE(again.IsUp()) << turn;
  }
  // Sorting drops the order of the turns, so the test demands four different codes without saying
  // which turn gives which.
  std::sort(codes.begin(), codes.end());
  EXPECT_EQ(codes, (std::vector<int>{1, 2, 3, 4}));
}

TEST(MrzSearch, ChoosesTheLayoutThatTheLinesFit) {
  const std::vector<int> lines = {3, 2, 2}, characters = {30, 36, 44};
  const auto choose = [&](const std::vector<int>& lengths) {
    std::vector<MrzLine> zone;
    std::vector<double> skews;
    for (size_t i = 0; i < lengths.size(); ++i) {
      zone.emplace_back(row(lengths[i], 50 * static_cast<int>(i)), true);
      skews.push_back(0);
    }
    // The candidate lists are empty, so the choice rests on the zone's own lines.
    return MrzDetectorDetail::findBestMRZSpec({}, {}, {}, zone, skews, lines, characters, true);
  };
  // Lengths need not match exactly: 43 is one short of 44, and the third layout is still chosen.
  EXPECT_EQ(choose({44, 43}), 2);
  EXPECT_EQ(choose({30, 30, 30}), 0);
  std::vector<MrzLine> zone;
  std::vector<double> skews;
  // One line count without a character count cannot form a layout, and the mismatch throws.
  EXPECT_THROW(MrzDetectorDetail::findBestMRZSpec({}, {}, {}, zone, skews, {3}, {}, true),
               std::runtime_error);
}

TEST(MrzSearch, TakesAnUnmarkedLineBesideTheZoneOnce) {
  // Two zone lines of 30 and a layout of three: the line without fillers beside both joins once.
  std::vector<MrzLine> zone = {MrzLine(row(30, 0), true), MrzLine(row(30, 40), true)};
  std::vector<double> skews = {0, 0};
  // The candidate at y = 20 lies 20 pixels from both zone lines, so it could be picked up once
  // from each side.
  const std::vector<std::vector<cv::Rect>> candidates = {row(30, 0), row(30, 40), row(30, 20)};
  const std::vector<MrzDetectorDetail::LineRecord> records = {{2, 0}, {0, 3}, {1, 2}};
  EXPECT_EQ(MrzDetectorDetail::findBestMRZSpec(candidates, {0, 0, 0.02}, records, zone, skews, {3},
                                               {30}, true),
            0);
  // The zone and its slopes are extended in place. Three lines, not four, show that the candidate
  // joined once, and 0.02 shows that it brought its own slope along.
  EXPECT_EQ(zone.size(), 3u);
  EXPECT_EQ(skews.back(), 0.02);
}

TEST(MrzSearch, KeepsBoxesThatStandUprightInRowsOrColumns) {
  MrzDetector detector;
  detector.configure(layouts(), L"M");
  cv::Mat binary(100, 200, CV_8UC1, cv::Scalar(0));
  // Taller than wide goes to the rows and wider than tall to the columns, as characters of a
  // vertical line lie on their side. The square fits either reading and is expected in both lists.
  binary(cv::Rect(10, 10, 10, 30)).setTo(255);
  binary(cv::Rect(50, 10, 30, 10)).setTo(255);
  binary(cv::Rect(100, 10, 12, 12)).setTo(255);
  std::vector<cv::Rect> rows, columns;
  detector.detail().getValidRects(binary, 8, 40, 1600, false, rows, columns);
  EXPECT_EQ(rows, (std::vector<cv::Rect>{{10, 10, 10, 30}, {100, 10, 12, 12}}));
  EXPECT_EQ(columns, (std::vector<cv::Rect>{{50, 10, 30, 10}, {100, 10, 12, 12}}));
}

TEST(MrzSearch, TellsLinesThatRunSideBySide) {
  // An empty line counts as close to any other here, so a caller cannot read true as proof that
  // there are two lines.
  EXPECT_TRUE(MrzDetectorDetail::twoLinesClose({}, row(5, 0)));
  // The lines are 40 apart and differ by three boxes at the right end, yet they still count as
  // neighbours.
  EXPECT_TRUE(MrzDetectorDetail::twoLinesClose(row(30, 0), row(27, 40)));
  // Thirty and twenty-seven boxes allow six misses; far apart, every box misses.
  EXPECT_FALSE(MrzDetectorDetail::twoLinesClose(row(30, 0), row(27, 400)));
}

TEST(MrzSearch, EstimatesTheResolutionFromTheCharacterHeight) {
  MrzDetector detector;
  detector.configure(layouts(), L"M");
  // The two lines differ in character height, 30 and 36, but the zone gets a single resolution.
  Mrz zone({MrzLine(row(3, 0, 30), true), MrzLine(row(3, 50, 36), true)}, 0);
  EXPECT_EQ(detector.detail().estimateDPI(zone), 300);
  // The estimate is returned and also stored, which lets later steps of the same detector use it
  // without passing it on.
  EXPECT_EQ(detector.detail().estimatedDpi, 300);
  Mrz empty;
  // A zone without lines gives 0 instead of an exception, so 0 has to be read as unknown.
  EXPECT_EQ(detector.detail().estimateDPI(empty), 0);
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection::detail
