/*
 * Feeds Quadrilateral lines at round positions, so that corners, side coverage and scores can be
 * worked out by hand. The order of calls matters: ComputeFourCorners sets the corners from four
 * lines, and then ConfidenceValue fills edgeRatios and edgeSupports from those lines' segments or
 * weights. Tests of the angles and the frame set the corners directly, as those checks need no
 * lines.
 */
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/quad/quadrilateral.h"

#include <gtest/gtest.h>

namespace tavex::vel::xqpx::detection::detail {
namespace {

// A line is given by the point of it nearest the origin, so {x, 0} is the upright line at x. Zero
// would leave it no direction.
NormFormLine vertical(float x, float weight = 1, std::vector<cv::Vec4f> segments = {}) {
  return NormFormLine({x, 0}, weight, segments);
}
NormFormLine horizontal(float y, float weight = 1, std::vector<cv::Vec4f> segments = {}) {
  return NormFormLine({0, y}, weight, segments);
}

TEST(Quadrilateral, CrossesNeighbouringLinesIntoOrderedCorners) {
  Quadrilateral square;
  // Each line is crossed with the next, and the last with the first: left with top gives (100,
  // 100), top with right (300, 100), and so on round. The lines must therefore be passed in order
  // round the page.
  square.ComputeFourCorners(vertical(100), horizontal(100), vertical(300), horizontal(300));
  EXPECT_EQ(square.corners,
            (std::vector<cv::Point2f>{{100, 100}, {300, 100}, {300, 300}, {100, 300}}));
  EXPECT_EQ(square.sideLengths, (std::array<float, 4>{200, 200, 200, 200}));
  EXPECT_FLOAT_EQ(square.AspectRatio(), 1);
  EXPECT_DOUBLE_EQ(square.Area(), 40000);

  Quadrilateral crossed;
  // Two pairs of neighbours are parallel here and cannot cross; each gives the marker (-1000,
  // -1000) in place of a corner.
  crossed.ComputeFourCorners(vertical(100), vertical(300), horizontal(100), horizontal(300));
  EXPECT_EQ(std::count(crossed.corners.begin(), crossed.corners.end(), cv::Point2f(-1000, -1000)),
            2);
}

TEST(Quadrilateral, CoverageCountsWhatSegmentsOverlapOfEachSide) {
  using Point = cv::Point2d;
  const struct {
    Point c, d;
    float overlap;
  } cases[] = {
      {{20, 0}, {50, 0}, 30},                              // inside
      {{-20, 0}, {150, 0}, 100},                           // past both ends: the whole side
      {{150, 0}, {-20, 0}, 100}, {{-20, 0}, {40, 0}, 40},  // past one end
      {{60, 0}, {130, 0}, 40},   {{120, 0}, {130, 0}, 0},  // beside the side
  };
  for (const auto& [c, d, overlap] : cases) {
    EXPECT_FLOAT_EQ(Quadrilateral::OverLappedLength({0, 0}, {100, 0}, c, d), overlap) << c << d;
  }

  // Every side fully covered, the top by one segment reaching past both corners.
  Quadrilateral page;
  page.ComputeFourCorners(horizontal(100, 1, {{50, 100, 350, 100}}),
                          vertical(300, 1, {{300, 100, 300, 300}}),
                          horizontal(300, 1, {{100, 300, 200, 300}, {200, 300, 300, 300}}),
                          vertical(100, 1, {{100, 120, 100, 300}}));
  EXPECT_GT(page.ConfidenceValue(false, 400, 400, false, false, false, false), 0);
  ASSERT_EQ(page.edgeRatios.size(), 4u);
  // Top, right, bottom, left: the left side misses 20 of its 200 pixels.
  EXPECT_NEAR(page.edgeRatios[0], 1, 1e-6);
  EXPECT_NEAR(page.edgeRatios[1], 1, 1e-6);
  EXPECT_NEAR(page.edgeRatios[2], 1, 1e-6);
  EXPECT_NEAR(page.edgeRatios[3], 0.9, 1e-6);
}

TEST(Quadrilateral, ASideAsNearToTwoLinesAsToItsOwnHasNoSupport) {
  Quadrilateral page;
  page.ComputeFourCorners(
      horizontal(100, 1, {{100, 100, 300, 100}}), vertical(300, 1, {{300, 100, 300, 300}}),
      horizontal(300, 1, {{100, 300, 300, 300}}), vertical(100, 1, {{100, 100, 100, 300}}));
  EXPECT_GT(page.LineSegmentConfidence({100, 100}, {300, 100}).first, 0);
  // The diagonal's middle lies 100 pixels from every line.
  EXPECT_EQ(page.LineSegmentConfidence({100, 100}, {300, 300}), Quadrilateral::EdgeResult(0, 0));
}

TEST(Quadrilateral, WeighsTheAnglesAndTheFrame) {
  // A rhombus of 80 and 100 degrees.
  const float side = 200;
  const cv::Point2f step(side * std::cos(80 * static_cast<float>(CV_PI) / 180),
                         side * std::sin(80 * static_cast<float>(CV_PI) / 180));
  Quadrilateral rhombus;
  rhombus.corners = {
      {100, 100}, {300, 100}, cv::Point2f(300, 100) + step, cv::Point2f(100, 100) + step};
  double deviation = 0;
  // Each corner is 10 degrees off 90. With false the deviation is the sum, 40, and the shape
  // passes; with true it is 10, and the shape is refused.
  EXPECT_TRUE(rhombus.checkAngles(false, deviation));
  EXPECT_NEAR(deviation, 40, 1e-3);
  EXPECT_FALSE(rhombus.checkAngles(true, deviation));
  EXPECT_NEAR(deviation, 10, 1e-3);

  Quadrilateral frame;
  frame.corners = {{-50, 0}, {10, 0}, {10, 10}, {0, 10}};
  // A corner may lie 50 pixels to the left of this 100 x 100 frame, and that limit itself still
  // passes.
  EXPECT_TRUE(frame.checkBoundary(100, 100));
  frame.corners[0].x = -50.5f;
  EXPECT_FALSE(frame.checkBoundary(100, 100));
}

TEST(Quadrilateral, ScoresLineWeightsPerSide) {
  // Given top, right, bottom, left, each side takes the line through its two corners.
  Quadrilateral page;
  page.ComputeFourCorners(horizontal(100, 10), vertical(300, 20), horizontal(300, 30),
                          vertical(100, 40));
  // With true first, line weights count instead of segments. The score here is the plain sum, 10 +
  // 20 + 30 + 40, and each ratio is a weight over the largest: 10 / 40 = 0.25.
  EXPECT_FLOAT_EQ(page.ConfidenceValue(true, 400, 400, true, false, true, false), 100);
  EXPECT_EQ(page.edgeRatios, (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(page.edgeSupports, (std::vector<float>{10, 20, 30, 40}));

  // Given left first, the confidences still follow the sides.
  Quadrilateral turned;
  turned.ComputeFourCorners(vertical(100, 40), horizontal(100, 10), vertical(300, 20),
                            horizontal(300, 30));
  // The sixth argument is now false, and the score becomes the area times the summed weights of
  // each opposite pair: 40000 * 40 * 60 = 96000000.
  EXPECT_FLOAT_EQ(turned.ConfidenceValue(true, 400, 400, true, false, false, false),
                  static_cast<float>(40000.0 * (10 + 30) * (40 + 20)));
  EXPECT_EQ(turned.edgeRatios, (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection::detail
