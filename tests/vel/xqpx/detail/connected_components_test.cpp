/*
 * Draws small pictures from text and checks how they break into connected regions. componentsOf
 * runs the whole chain: the picture is cut into horizontal runs, the runs are joined into sets,
 * and the sets become components with bounds, area and rows. Later cases hand such components to
 * the measuring and drawing functions. The flag given to labelRuns and buildConnectedComponents
 * picks ink or zero pixels and is the same in both calls.
 */
#include "vel/xqpx/detail/connected_components.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <cmath>

namespace tavex::vel::xqpx::detail {
namespace {

std::vector<ConnectedComponent> componentsOf(const cv::Mat& picture) {
  const ImageRuns runs = findAllRuns(picture);
  UnionFind sets = labelRuns(runs, false);
  return buildConnectedComponents(sets, runs, false);
}

cv::Mat pictureOf(std::initializer_list<const char*> rows) {
  // The first row sets the width, so the later rows need at least as many characters, and the list
  // must not be empty.
  cv::Mat picture(static_cast<int>(rows.size()), static_cast<int>(strlen(*rows.begin())), CV_8UC1);
  int y = 0;
  for (const char* row : rows) {
    for (int x = 0; x < picture.cols; ++x) picture.at<uint8_t>(y, x) = row[x] == '#' ? 255 : 0;
    ++y;
  }
  return picture;
}

TEST(ConnectedComponents, JoinDiagonalNeighbours) {
  const auto components = componentsOf(pictureOf({"#..", ".#.", "..."}));
  ASSERT_EQ(components.size(), 1u);
  EXPECT_EQ(components[0].area, 2);
  // Bounds are exclusive at the far end: the last ink pixel is at row 1 and column 1, so both read
  // 2.
  EXPECT_EQ(components[0].bottom, 2);
  EXPECT_EQ(components[0].right, 2);
}

TEST(ConnectedComponents, KeepSeparateBlobsInRasterOrder) {
  const cv::Mat picture = pictureOf({"#.#", "...", "..#", "#.#"});
  const auto components = componentsOf(picture);
  ASSERT_EQ(components.size(), 4u);
  EXPECT_EQ(components[0].left, 0);
  EXPECT_EQ(components[1].left, 2);
  // The empty row parts the right column; the first runs give the order.
  EXPECT_EQ(components[2].top, 2);
  EXPECT_EQ(components[2].area, 2);
  EXPECT_EQ(components[2].rows.size(), 2u);
  EXPECT_EQ(components[3].top, 3);
  EXPECT_EQ(components[3].left, 0);
  const ImageRuns runs = findAllRuns(picture);
  ASSERT_EQ(runs.zeroRuns[0].size(), 1u);
  EXPECT_EQ(runs.zeroRuns[0][0].end - runs.zeroRuns[0][0].start, 1);
  // These are counts of runs, not of the 12 pixels: the rows hold 3, 1, 2 and 3 runs.
  EXPECT_EQ(runs.zeroCount + runs.nonZeroCount, 9);

  // The zero pixels form one region around them.
  UnionFind zeroSets = labelRuns(runs, true);
  EXPECT_EQ(buildConnectedComponents(zeroSets, runs, true).size(), 1u);
}

TEST(ConnectedComponents, CountTransitionsOfAU) {
  const auto components = componentsOf(pictureOf({"#...#", "#...#", "#...#", "#####"}));
  ASSERT_EQ(components.size(), 1u);
  const auto [perRow, perColumn] = hvTransitions(components[0]);
  // Counted are the strokes a scan meets, not both of their edges: the upper rows cross two
  // uprights, the last row one bar.
  EXPECT_EQ(perRow, (std::vector<int>{2, 2, 2, 1}));
  EXPECT_EQ(perColumn, (std::vector<int>(5, 1)));
}

TEST(ConnectedComponents, MeasureOrientationAndElongation) {
  const auto bar = componentsOf(pictureOf({"#####"}));
  const auto [barAngle, barRatio] = angleAndAspectRatio(bar[0]);
  EXPECT_EQ(barAngle, 0);
  // A bar one pixel high has no spread across its axis, so the ratio is infinite; a single pixel
  // has none in either direction, which gives NaN.
  EXPECT_TRUE(std::isinf(barRatio));
  EXPECT_TRUE(std::isnan(angleAndAspectRatio(componentsOf(pictureOf({"#"}))[0]).second));

  const auto diagonal = componentsOf(pictureOf({"#...", ".#..", "..#.", "...#"}));
  EXPECT_NEAR(angleAndAspectRatio(diagonal[0]).first, std::atan(1.0), 1e-12);
}

TEST(ConnectedComponents, DrawACentredPictureOfTheComponent) {
  const auto rectangle = componentsOf(cv::Mat(5, 10, CV_8UC1, cv::Scalar(1)));
  // The longer side grows from 10 to 20, which leaves (24 - 20) / 2 = 2 columns of margin.
  const cv::Mat picture = createComponentImage(rectangle[0], 20, 24, false);
  ASSERT_EQ(picture.type(), CV_16UC1);
  ASSERT_EQ(picture.size(), cv::Size(24, 24));
  // 20 columns by 11 rows at column 2 and row 7; the 11th row is not covered.
  EXPECT_EQ(cv::countNonZero(picture), 200);
  EXPECT_EQ(picture.at<uint16_t>(7, 2), 255);
  EXPECT_EQ(picture.at<uint16_t>(16, 21), 255);
  EXPECT_EQ(picture.at<uint16_t>(17, 2), 0);
  EXPECT_EQ(picture.at<uint16_t>(6, 2), 0);

  const cv::Mat turned = createComponentImage(rectangle[0], 20, 24, true);
  EXPECT_EQ(cv::countNonZero(turned), 200);
  // The rows become columns: 10 wide and 20 high.
  EXPECT_EQ(cv::countNonZero(turned.col(12)), 20);
  EXPECT_EQ(cv::countNonZero(turned.row(12)), 10);
}

}  // namespace
}  // namespace tavex::vel::xqpx::detail
