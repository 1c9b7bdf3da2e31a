/*
 * Runs the MRZ detector's internal steps on a drawn passport page and on hand-made boxes. The page
 * test chains them: the zone found in the grey frame goes to the resolution estimate and then to
 * the page search on the colour frame. The detail object keeps state between these calls, among it
 * the orientation and the found document, so each turn of the frame gets a new detector. The other
 * tests feed boxes or points straight to single steps, where the expected coordinates can be
 * worked out by hand.
 */
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "tests/support/documents.h"
#include "vel/xqpx/detection/MrzDetector/mrz_detector.h"
#include "vel/xqpx/detection/MrzDetector/mrz_detector_detail.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

const test_support::Lines kWideZone = {"P<UTOERAKSSON<<ANNA<MARAA<<<<<<<<<<<<<<<<<<<",
                                       "L898902C36UTO7408822F2204859ZE284226B<<<<<20"};

// The two lists pair up by index: 3 lines of 30, 2 of 36 and 2 of 44 characters. The index of a
// pair is the layout number that the search reports, so the zone above, two lines of 44, must give
// 2.
configuration::Configuration layouts() {
  configuration::Configuration tree;
  tree.loadFromString(
      L"<Configuration><Section name=\"M\">"
      L"<Parm name=\"DetectorType\" type=\"string\" value=\"MrzDetector\"/>"
      L"<List name=\"MRZLines\"><Parm type=\"int\" value=\"3\"/><Parm type=\"int\" value=\"2\"/>"
      L"<Parm type=\"int\" value=\"2\"/></List>"
      L"<List name=\"MRZCharacters\"><Parm type=\"int\" value=\"30\"/>"
      L"<Parm type=\"int\" value=\"36\"/><Parm type=\"int\" value=\"44\"/></List>"
      L"</Section></Configuration>");
  return tree;
}

TEST(MrzDocumentSearch, FindsThePageAroundTheZoneInEveryQuarterTurn) {
  const cv::Mat page = test_support::render_mrz_document(kWideZone, 500);
  constexpr int kMargin = 200;
  cv::Mat desk(page.rows + 2 * kMargin, page.cols + 2 * kMargin, CV_8UC3, cv::Scalar(40, 45, 50));
  page.copyTo(desk(cv::Rect(kMargin, kMargin, page.cols, page.rows)));
  // -1 stands for no rotation, because 0 is already taken by ROTATE_90_CLOCKWISE.
  for (int turn : {-1, int(cv::ROTATE_90_CLOCKWISE), int(cv::ROTATE_180),
                   int(cv::ROTATE_90_COUNTERCLOCKWISE)}) {
    cv::Mat frame = desk;
    if (turn >= 0) cv::rotate(desk, frame, turn);
    // The page's outline in the turned frame, from its top-left clockwise.
    cv::Rect2f outline(kMargin, kMargin, page.cols, page.rows);
    // The margin is equal on all sides, so the outline starts at (200, 200) whatever the turn;
    // only a quarter turn swaps its width and height.
    if (turn != -1 && turn != int(cv::ROTATE_180)) std::swap(outline.width, outline.height);
    const std::vector<cv::Point2f> truth = {
        outline.tl(), {outline.br().x, outline.y}, outline.br(), {outline.x, outline.br().y}};
    MrzDetector detector;
    detector.configure(layouts(), L"M");
    MrzDetectorDetail& detail = detector.detail();
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    int layout = -1;
    Mrz zone = detail.detectMrz(grey, detail.mrzLines, detail.mrzCharacters, layout, false);
    ASSERT_EQ(layout, 2) << turn;
    // The return value can be dropped, since the estimate is also kept in the detail as
    // estimatedDpi.
    detail.estimateDPI(zone);
    ASSERT_TRUE(detail.detectDocumentWithMRZ(frame, zone, 2, 44, false)) << turn;
    const Document& document = detail.getDocument();
    // The tolerance grows with the page: a diagonal of 1000 pixels would allow each corner 20.
    const double diagonal = cv::norm(truth[0] - truth[2]);
    ASSERT_EQ(document.boundary.corners.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_LT(cv::norm(document.boundary.corners[i] - truth[i]), 0.02 * diagonal)
          << turn << " corner " << i << " " << document.boundary.corners[i];
    }
    EXPECT_EQ(document.landmark.type, DocumentLandmark::MRZ);
  }
}

TEST(MrzDocumentSearch, SortsLinesByHowNearTheyComeToTheLayout) {
  MrzDetector detector;
  detector.configure(layouts(), L"M");
  MrzDetectorDetail& detail = detector.detail();
  const auto line = [](int count, int y) {
    std::vector<cv::Rect> boxes;
    // Boxes are 30 high, so a line at y = 50 has its middle at 50 + 15 = 65.
    for (int i = 0; i < count; ++i) boxes.emplace_back(10 + 30 * i, y, 22, 30);
    return MrzLine(boxes, true);
  };
  std::vector<cv::Point2d> starts, ends;
  Mrz two({line(44, 0), line(44, 50)}, 0);
  // Two lines cannot fill a layout of three. The image is empty in these calls, so the results
  // come from the boxes alone.
  EXPECT_FALSE(detail.getMrzStartsEnds(cv::Mat(), two, starts, ends, 3, 44));
  EXPECT_TRUE(detail.getMrzStartsEnds(cv::Mat(), two, starts, ends, 2, 44));
  EXPECT_EQ(starts, (std::vector<cv::Point2d>{{10, 15}, {10, 65}}));
  // 47 boxes are near 44 too: placed beside the exact line, at its boxes' distance.
  Mrz longer({line(44, 0), line(47, 50)}, 0);
  EXPECT_TRUE(detail.getMrzStartsEnds(cv::Mat(), longer, starts, ends, 2, 44));
  EXPECT_EQ(starts[1], cv::Point2d(10, 65));
  // In a vertical zone whose boxes stand in one column the near line goes beside the exact one.
  const auto column = [](int count, int x) {
    std::vector<cv::Rect> boxes;
    for (int i = 0; i < count; ++i) boxes.emplace_back(x, 10 + 30 * i, 30, 22);
    return MrzLine(boxes, false);
  };
  Mrz upright({column(44, 0), column(47, 50)}, 0);
  EXPECT_TRUE(detail.getMrzStartsEnds(cv::Mat(), upright, starts, ends, 2, 44));
  // The axes trade places against the rows above: x is the middle of the 30 wide boxes, 50 + 15,
  // and y is the first box's top.
  EXPECT_EQ(starts[1], cv::Point2d(65, 10));
}

TEST(MrzDocumentSearch, MapsPointsByTheOrientation) {
  MrzDetector detector;
  MrzDetectorDetail& detail = detector.detail();
  const cv::Matx23d turn(cv::getRotationMatrix2D(cv::Point2f(50, 50), 180, 1));
  // No zone has been searched yet, so the orientation is still unset; the image then comes back
  // empty and the point as (0, 0).
  EXPECT_TRUE(detail.getStraightImage(cv::Mat(100, 100, CV_8UC1)).empty());
  EXPECT_EQ(detail.rotate(turn, {99, 0}, {100, 100}, {10, 20}, false), cv::Point2d(0, 0));
  detail.orientation.code = MrzOrientation::kDown;
  // A half turn is its own inverse, so both directions are expected to give the same point.
  for (bool inverse : {false, true}) {
    EXPECT_EQ(detail.rotate(turn, {99, 0}, {100, 100}, {10, 20}, inverse), cv::Point2d(10, 80));
  }
  // A single line, or starts and ends that differ in number, still gives four corners, all zero,
  // not an empty list.
  EXPECT_EQ(detail.getProjectedCorners({{0, 0}}, {{10, 0}}, 1),
            std::vector<cv::Point2f>(4, cv::Point2f(0, 0)));
  EXPECT_EQ(detail.getProjectedCorners({{0, 0}, {0, 10}}, {{10, 0}}, 2),
            std::vector<cv::Point2f>(4, cv::Point2f(0, 0)));
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection::detail
