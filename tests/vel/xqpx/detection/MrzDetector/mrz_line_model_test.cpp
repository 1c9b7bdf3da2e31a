/*
 * Pins down the small geometry types below the MRZ search and the clustering that feeds them.
 * Character boxes are grouped into lines, a line derives its corners, middle line and bounds from
 * its boxes, and a zone gathers lines of one direction and joins their bounds. Much of the
 * checking concerns unset and empty values, which these types express in different ways. Expected
 * numbers follow directly from the boxes in each case.
 */
#include <gtest/gtest.h>

#include "vel/xqpx/core/error.h"
#include "vel/xqpx/detection/MrzDetector/lines.h"
#include "vel/xqpx/detection/MrzDetector/mrz.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

using machine_vision_UTIL::Lines;

TEST(MrzLineModel, KeepsBoxesAndSegmentsUnsetUntilGiven) {
  BoundingBox inside;
  // Setting a box from an empty list still counts as set, but leaves a negative width and height.
  // IsSet alone therefore does not mean that there is an area to use.
  inside.set(std::vector<cv::Rect>());
  EXPECT_TRUE(inside.IsSet());
  EXPECT_LT(inside.width(), 0);
  EXPECT_LT(inside.height(), 0);

  BoundingBox box;
  box.set({cv::Rect(10, 20, 5, 7)});
  EXPECT_EQ(box.tl(), cv::Point(10, 20));
  EXPECT_EQ(box.br(), cv::Point(15, 27));
  box.clear();
  EXPECT_EQ(box.width(), 0);
  // Clearing brings the width to 0 but leaves the old lower right corner readable.
  EXPECT_EQ(box.br(), cv::Point(15, 27));
  EXPECT_THROW(box.update({cv::Rect(0, 0, 1, 1)}), core::Exception);
  // The argument is a set box, so it is the cleared target that makes update throw. A box has to
  // be set before it can grow.
  EXPECT_THROW(box.update(inside), core::Exception);

  // A point is unset only when both coordinates are -1. One such end point is enough to unset the
  // whole segment.
  EXPECT_TRUE(LineSegment({-1, 5}, {3, -1}).IsSet());
  EXPECT_FALSE(LineSegment({-1, -1}, {3, 4}).IsSet());

  Tetragon tetragon;
  EXPECT_FALSE(tetragon.IsSet());
  // Three of four corners are not enough. The last one, (-1, 5), counts because only one of its
  // coordinates is -1.
  tetragon.tl() = tetragon.tr() = tetragon.br() = {1, 1};
  EXPECT_FALSE(tetragon.IsSet());
  tetragon.bl() = {-1, 5};
  EXPECT_TRUE(tetragon.IsSet());
  tetragon.clear();
  EXPECT_FALSE(tetragon.IsSet());
}

TEST(MrzLineModel, GivesALinesGeometry) {
  MrzLine column({{0, 0, 10, 12}, {1, 15, 10, 12}}, false);
  const Tetragon& corners = column.Corners();
  EXPECT_EQ(corners.tl(), cv::Point(0, 0));
  EXPECT_EQ(corners.tr(), cv::Point(10, 0));
  // The lower corners come from the last box: 1 + 10 = 11 and 15 + 12 = 27.
  EXPECT_EQ(corners.br(), cv::Point(11, 27));
  EXPECT_EQ(corners.bl(), cv::Point(1, 27));
  EXPECT_EQ(column.MidLine().start(), cv::Point2d(5, 0));
  EXPECT_EQ(column.MidLine().end(), cv::Point2d(6, 27));
  EXPECT_FALSE(column.TopLineBB().IsSet());

  MrzLine row({{0, 4, 10, 12}, {12, 2, 10, 14}, {24, 3, 10, 12}}, true);
  EXPECT_EQ(row.MaxHeight(), 14);
  EXPECT_EQ(row.TopLineBB().tl(), cv::Point(0, 2));
  // This box spans the top-left corners (0, 4), (12, 2) and (24, 3), so it ends at x = 24 and not
  // at the last box's right edge, 34.
  EXPECT_EQ(row.TopLineBB().br(), cv::Point(24, 4));
  row.shift(1, 2);
  EXPECT_EQ(row.BB().tl(), cv::Point(1, 4));
}

TEST(MrzLineModel, GathersLinesIntoAZone) {
  Mrz empty;
  // An empty zone returns the largest 32-bit unsigned value as its minimum, so the minimum exceeds
  // the maximum until a line is there.
  EXPECT_EQ(empty.MinLineLength(), 4294967295u);
  EXPECT_EQ(empty.MaxLineLength(), 0u);
  EXPECT_EQ(empty.MaxLineHeight(), -1);
  EXPECT_FALSE(empty.BB().IsSet());

  const MrzLine row({{10, 20, 40, 20}, {60, 22, 40, 18}}, true);
  const MrzLine column({{0, 0, 10, 12}}, false);
  EXPECT_THROW(Mrz({row, column}, 0), core::Exception);

  Mrz zone({row, MrzLine({{10, 50, 30, 20}}, true)}, 0.01);
  // Length counts boxes, not pixels: the second line has one box and the first has two.
  EXPECT_EQ(zone.MinLineLength(), 1u);
  EXPECT_EQ(zone.MaxLineLength(), 2u);
  EXPECT_EQ(zone.BB().tl(), cv::Point(10, 20));
  EXPECT_EQ(zone.BB().br(), cv::Point(100, 70));
  // For rows the margin goes only above and below, 20 - 3 = 17 and 70 + 3 = 73; the x range stays.
  const BoundingBox wider = zone.extendedBB(3);
  EXPECT_EQ(wider.tl(), cv::Point(10, 17));
  EXPECT_EQ(wider.br(), cv::Point(100, 73));
  // With one argument the shift is downwards, and it moves the boxes and the stored bounds alike.
  zone.shift(5);
  EXPECT_EQ(zone.Rect(0, 0).y, 25);
  EXPECT_EQ(zone.BB().tl(), cv::Point(10, 25));
}

TEST(MrzLineClustering, JoinsBoxesThatContinueOneAnother) {
  const struct {
    std::vector<cv::Rect> boxes;
    std::vector<size_t> lineSizes;
  } cases[] = {
      {{}, {}},
      {{{0, 0, 14, 20}}, {1}},
      {{{0, 0, 14, 20}, {16, 0, 14, 26}}, {2}},     // 26 is 1.3 times 20
      {{{0, 0, 14, 20}, {16, 0, 14, 27}}, {1, 1}},  // 27 is more
      {{{0, 0, 14, 20}, {16, 10, 14, 20}}, {2}},    // a centre on the lower edge joins
      {{{0, 0, 10, 10}, {35, 0, 10, 10}, {70, 0, 10, 10}}, {3}},  // a chain, A out of C's reach
      // Lines in the order their first box comes.
      {{{0, 100, 14, 20}, {0, 0, 14, 20}, {16, 100, 14, 20}}, {2, 1}},
  };
  for (const auto& each : cases) {
    for (bool horizontal : {true, false}) {
      std::vector<cv::Rect> boxes = each.boxes;
      if (!horizontal) {
        // Swapping x with y and width with height mirrors the case, so columns must group exactly
        // as rows do.
        for (cv::Rect& box : boxes) box = {box.y, box.x, box.height, box.width};
      }
      std::vector<size_t> sizes;
      for (const auto& line : Lines::clusterLines(boxes, horizontal)) sizes.push_back(line.size());
      EXPECT_EQ(sizes, each.lineSizes) << ::testing::PrintToString(each.boxes) << horizontal;
    }
  }
  const auto lines =
      Lines::clusterLines({{0, 100, 14, 20}, {0, 0, 14, 20}, {16, 100, 14, 20}}, true);
  // The sizes above do not tell which boxes were joined; this shows that the third input box
  // became the second of the first line.
  EXPECT_EQ(lines[0][1], cv::Rect(16, 100, 14, 20));
}

TEST(MrzLineClustering, FitsTheSlopeOfALine) {
  // Centres on y = 0.1 x + 7.
  std::vector<cv::Rect> exact;
  // x is a multiple of 40, so the integer division is exact: x = 40 gives a centre at y = 11.
  // Subtracting 5, half the box, puts the centre on the line.
  for (int x = 0; x < 400; x += 40) exact.emplace_back(x - 5, 4 * x / 40 + 7 - 5, 10, 10);
  EXPECT_NEAR(Lines::estimateSkews(exact, true), 0.1, 1e-9);
  EXPECT_EQ(Lines::estimateSkews({}, true), Lines::kNoSkew);
  EXPECT_EQ(Lines::estimateSkews({{3, 4, 10, 10}}, true), Lines::kNoSkew);
  // Two boxes with one centre define no direction, so they are treated like a single box.
  EXPECT_EQ(Lines::estimateSkews({{3, 4, 10, 10}, {3, 4, 10, 10}}, false), Lines::kNoSkew);
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection::detail
