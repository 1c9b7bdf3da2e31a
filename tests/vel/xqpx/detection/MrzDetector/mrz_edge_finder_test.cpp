/*
 * Checks the search for a page's edges around a known MRZ zone. One fixture draws a passport on a
 * dark desk and lets the detector find the zone's lines, whose start and end points then go into
 * the finder along with the colour frame. The finder works on a reduced grid but reports its
 * effective corners in frame pixels. The remaining tests skip the full analysis and set the
 * finder's fields by hand, so that line walking and shape checks can be tried on small, exact
 * inputs.
 */
#include "vel/xqpx/detection/MrzDetector/mrz_edge_finder.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "tests/support/documents.h"
#include "vel/xqpx/core/error.h"
#include "vel/xqpx/detection/MrzDetector/mrz_detector.h"
#include "vel/xqpx/detection/MrzDetector/mrz_detector_detail.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

constexpr int kDpi = 500;
constexpr int kMargin = 200;

const test_support::Lines kWideZone = {"P<UTOERAKSSON<<ANNA<MARAA<<<<<<<<<<<<<<<<<<<",
                                       "L898902C36UTO7408822F2204859ZE284226B<<<<<20"};

// Corners and line ends are both in pixels of the frame, margin included.
struct PassportFrame {
  cv::Mat frame;
  std::vector<cv::Point2d> starts, ends;  // the zone's lines, from the own search
  std::vector<cv::Point2f> corners;       // the page's, top-left first and clockwise
};

// A function that returns a value cannot use ASSERT macros, so a failed zone search shows only as
// a wrong number of starts, which the calling test has to check before it uses the scene.
PassportFrame passportFrame() {
  const cv::Mat page = test_support::render_mrz_document(kWideZone, kDpi);
  PassportFrame scene;
  scene.frame =
      cv::Mat(page.rows + 2 * kMargin, page.cols + 2 * kMargin, CV_8UC3, cv::Scalar(40, 45, 50));
  // The target is a view into the frame of exactly the page's size, so the copy writes into the
  // frame's own pixels instead of allocating a new image.
  page.copyTo(scene.frame(cv::Rect(kMargin, kMargin, page.cols, page.rows)));
  const float right = kMargin + page.cols, bottom = kMargin + page.rows;
  scene.corners = {{kMargin, kMargin}, {right, kMargin}, {right, bottom}, {kMargin, bottom}};

  configuration::Configuration tree;
  tree.loadFromString(
      L"<Configuration><Section name=\"M\">"
      L"<Parm name=\"DetectorType\" type=\"string\" value=\"MrzDetector\"/>"
      L"<List name=\"MRZLines\"><Parm type=\"int\" value=\"2\"/></List>"
      L"<List name=\"MRZCharacters\"><Parm type=\"int\" value=\"44\"/></List>"
      L"</Section></Configuration>");
  MrzDetector detector;
  detector.configure(tree, L"M");
  cv::Mat grey;
  cv::cvtColor(scene.frame, grey, cv::COLOR_BGR2GRAY);
  int layout = -1;
  Mrz zone = detector.detail().detectMrz(grey, {2}, {44}, layout, true);
  // The search lists its lines by their fillers; the finder takes the top line first.
  for (size_t i = 0; i < zone.Lines().size(); ++i) {
    // The middle line runs from the first box's outer edge to the last one's, at half their
    // height, so it spans the full length of the text.
    const LineSegment& middle = zone.Line(i).MidLine();
    scene.starts.push_back(middle.start());
    scene.ends.push_back(middle.end());
  }
  // Starts and ends are swapped together, as the finder takes them as pairs by index. With fewer
  // than two lines there is nothing to order, and the size guard keeps the indexing within bounds.
  if (scene.starts.size() == 2 && scene.starts[0].y > scene.starts[1].y) {
    std::swap(scene.starts[0], scene.starts[1]);
    std::swap(scene.ends[0], scene.ends[1]);
  }
  return scene;
}

MrzDetectorDetailConfig defaults() { return MrzDetectorDetailConfig(); }

TEST(MrzEdgeFinder, WorksOnAGridOfAtMost450Samples) {
  const MrzDetectorDetailConfig config = defaults();
  MrzEdgeFinder finder(config);
  cv::Mat frame(1000, 2250, CV_8UC3, cv::Scalar(90, 90, 90));
  finder.analyze(frame, {{500, 700}, {500, 760}}, {{1700, 700}, {1700, 760}}, 300, false);
  // 2250 / 450 gives a step of 5, and 1000 / 5 gives the 200 rows. The frame is plain grey, so
  // only the grid is checked, not the result.
  EXPECT_EQ(finder.scale, 5);
  EXPECT_EQ(finder.width, 450);
  EXPECT_EQ(finder.height, 200);

  // One line, or a grey frame, is refused before anything else.
  MrzEdgeFinder one(config);
  EXPECT_EQ(one.analyze(frame, {{500, 700}}, {{1700, 700}}, 300, false), -1);
  cv::Mat grey(1000, 2250, CV_8UC1, cv::Scalar(90));
  MrzEdgeFinder untouched(config);
  EXPECT_EQ(
      untouched.analyze(grey, {{500, 700}, {500, 760}}, {{1700, 700}, {1700, 760}}, 300, false),
      -1);
  // The scale still has its initial value, which shows that the refusal comes before the grid is
  // set up.
  EXPECT_EQ(untouched.scale, 1);
}

TEST(MrzEdgeFinder, FindsThePageAroundItsZone) {
  PassportFrame scene = passportFrame();
  ASSERT_EQ(scene.starts.size(), 2u);
  const double diagonal = cv::norm(scene.corners[0] - scene.corners[2]);
  const MrzDetectorDetailConfig config = defaults();

  MrzEdgeFinder finder(config);
  EXPECT_EQ(finder.analyze(scene.frame, scene.starts, scene.ends, kDpi, false), 4);
  const std::vector<cv::Point2f> corners = finder.getEffectiveCorners();
  for (int i = 0; i < 4; ++i) {
    // The comparison is by index, so the order of the corners counts as well as their place:
    // top-left first, then clockwise.
    EXPECT_LT(cv::norm(corners[i] - scene.corners[i]), 0.02 * diagonal) << i << corners[i];
  }

  // Without the top search the top corners lie a passport page's height above the bottom ones.
  MrzEdgeFinder noTop(config);
  EXPECT_LE(noTop.analyze(scene.frame, scene.starts, scene.ends, kDpi, true), 3);
  const Region& outline = noTop.document;
  // Only ratios of lengths are compared, so the scale of the outline does not matter. With a
  // bottom edge of 1000, both sides must measure 704, give or take 10.
  const double bottom = cv::norm(outline.br() - outline.bl());
  EXPECT_NEAR(cv::norm(outline.tl() - outline.bl()), 0.704 * bottom, 0.01 * bottom);
  EXPECT_NEAR(cv::norm(outline.tr() - outline.br()), 0.704 * bottom, 0.01 * bottom);
  // The top keeps a confidence of its own even though it was not searched for, while the second
  // edge confidence reads 0.
  EXPECT_FLOAT_EQ(noTop.topConfidence, 0.551f);
  EXPECT_EQ(noTop.getEdgeConfidences(true)[1], 0);
}

TEST(MrzEdgeFinder, WalksTheLinesOfABandToItsEdge) {
  const MrzDetectorDetailConfig config = defaults();
  MrzEdgeFinder finder(config);
  // These fields are set by hand because analyze, which works out the grid size, is not called
  // here.
  finder.width = 100;
  finder.height = 50;
  finder.sideBounds = {-100, -50, 300, 150};
  cv::Mat edges(50, 100, CV_8UC1, cv::Scalar(255));
  // Edges are black on white. The end of colRange is exclusive, so the edge covers columns 10 to
  // 90, the full width of the band. Row 20 lies well inside the band's rows 5 to 35, so the
  // fallback to the first line could not pass for a find.
  edges.row(20).colRange(10, 91).setTo(0);
  const Region band({10, 5}, {90, 5}, {90, 35}, {10, 35});
  for (const DirectedLine& line :
       {finder.findBestLine2(edges, band, false), finder.findBestLine(edges, band, false)}) {
    ASSERT_TRUE(line.isSet());
    EXPECT_EQ(line.getPointAtX(50), cv::Point(50, 20));
  }
  // A band without edges takes its first line.
  const DirectedLine none =
      finder.findBestLine2(cv::Mat(50, 100, CV_8UC1, cv::Scalar(255)), band, false);
  EXPECT_EQ(none.getEndPoints().first, cv::Point(10, 5));
  EXPECT_EQ(none.getEndPoints().second, cv::Point(90, 5));
}

TEST(MrzEdgeFinder, ChecksTheOutlinesShape) {
  const MrzDetectorDetailConfig config = defaults();
  MrzEdgeFinder finder(config);
  // Only the frame's size can matter here; its pixels are never filled.
  finder.frame = cv::Mat(1000, 1000, CV_8UC3);
  const Region square({0, 0}, {100, 0}, {100, 100}, {0, 100});
  const Region card({0, 0}, {100, 0}, {100, 85}, {0, 85});
  EXPECT_EQ(MrzEdgeFinder::aspectRatio(square), 1.0);
  EXPECT_NEAR(MrzEdgeFinder::aspectRatio(card), 0.85, 1e-12);
  // The bounds are single-precision: 0.9 itself lies above the upper one.
  EXPECT_GT(0.9, double(MrzEdgeFinder::kGreatestAspectRatio));
  // The left and right sides have no length, and the ratio is refused with an exception instead of
  // coming out as 0.
  EXPECT_THROW(MrzEdgeFinder::aspectRatio(Region({0, 0}, {100, 0}, {100, 0}, {0, 0})),
               core::Exception);
  // Corners far outside the frame are accepted here. The second outline is just 10 pixels longer
  // to the left: its width grows from 900 to 910, and the ratio to its height of 590 falls from
  // about 0.656 to 0.648.
  EXPECT_TRUE(finder.isTetragonValid(Region({-400, 10}, {500, 10}, {500, 600}, {-400, 600})));
  EXPECT_FALSE(finder.isTetragonValid(Region({-410, 10}, {500, 10}, {500, 600}, {-410, 600})));
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection::detail
