/*
 * Checks a line through two points that is bounded by a frame: its slope form, the pixels of a
 * band around it, steps along and across it, crossings with other lines and its construction from
 * polar coordinates. Positions outside the frame are clamped or left out. A line that was never
 * set reports an invalid point or an empty list, whereas a definition from a single point and an
 * unknown direction raise core::Exception with a fixed text.
 */
#include "vel/xqpx/detail/directed_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx::detail {
namespace {

using Points = std::vector<cv::Point>;

const cv::Size kFrame(20, 20);

TEST(DirectedLine, KeepsTheSlopeFormOfItsMainDirection) {
  const DirectedLine line({0, 0}, {10, 5}, kFrame);
  EXPECT_EQ(line.orientation(), DirectedLine::kMostlyHorizontal);
  EXPECT_EQ(line.slope(), 0.5);
  EXPECT_EQ(line.intercept(), 0);
  EXPECT_EQ(line.getSegmentLength(), std::sqrt(125.0));
  EXPECT_EQ(line.getPointAtX(4), cv::Point(4, 2));
  // Exactly halfway between two rows: a band of one pixel has none there.
  EXPECT_TRUE(DirectedLine::isInvalid(line.getPointAtX(3)));

  const DirectedLine steep({3, 0}, {5, 10}, kFrame);
  EXPECT_EQ(steep.orientation(), DirectedLine::kMostlyVertical);
  EXPECT_EQ(steep.getPointAtY(5), cv::Point(4, 5));
}

TEST(DirectedLine, YieldsTheBandInsideItsBounds) {
  // Column 30 is held to the last one, 19, where the row is 19 * 0.4 = 7.6, rounded to 8.
  EXPECT_EQ(DirectedLine({0, 0}, {10, 4}, kFrame).getPointAtX(30), cv::Point(19, 8));
  EXPECT_EQ(DirectedLine({0, 0}, {4, 1}, kFrame).getPointsInRangeX(0, 2, 2),
            (Points{{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
  // A band of three rows around row 0 would also hold row -1, which lies outside the frame and is
  // dropped.
  EXPECT_EQ(DirectedLine({0, 0}, {10, 0}, kFrame).getPointsInRangeX(0, 2, 3),
            (Points{{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}));
  const DirectedLine line({2, 3}, {6, 3}, kFrame);
  EXPECT_EQ(line.getPointsInSegment(1).size(), 5u);
  EXPECT_TRUE(line.getPointsInSegment(0).empty());
  EXPECT_TRUE(DirectedLine().getPointsInRangeX(0, 5, 1).empty());
}

TEST(DirectedLine, RejectsASinglePointAndAnUnknownDirection) {
  DirectedLine line;
  try {
    line.set({3, 3}, {3, 3}, kFrame);
    ADD_FAILURE();
  } catch (const core::Exception& raised) {
    EXPECT_EQ(raised.code, core::kErrorInconsistent);
    EXPECT_EQ(raised.description, "Cannot define a line from a single point");
  }
  // A default line yields an invalid point instead of an error, so a real one is set before the
  // direction check is tried.
  line.set({0, 0}, {10, 0}, kFrame);
  try {
    line.getPointFrom({0, 0}, 1, static_cast<DirectedLine::Direction>(2));
    ADD_FAILURE();
  } catch (const core::Exception& raised) {
    EXPECT_EQ(raised.description, "Line::getPointFrom - invalid direction");
  }
}

TEST(DirectedLine, StepsAlongAndAcross) {
  const DirectedLine backwards({10, 0}, {0, 0}, kFrame);
  // The line runs towards smaller x, so a step of 2 along it goes from x 5 to 3; the start need
  // not lie on the line.
  EXPECT_EQ(backwards.getPointFrom({5, 5}, 2, DirectedLine::kAlong), cv::Point2d(3, 5));
  EXPECT_EQ(backwards.getPointFrom({5, 5}, 2, DirectedLine::kAcross), cv::Point2d(5, 7));
  EXPECT_TRUE(
      DirectedLine::isInvalid(DirectedLine().getPointFrom({0, 0}, 1, DirectedLine::kAlong)));
}

TEST(DirectedLine, CrossesLinesOfEitherOrientation) {
  const DirectedLine flat({0, 2}, {10, 2}, kFrame), steep({4, 0}, {5, 10}, kFrame);
  EXPECT_EQ(flat.getIntersection(steep), cv::Point2d(4.2, 2));
  EXPECT_EQ(steep.getIntersection(flat), cv::Point2d(4.2, 2));
  const DirectedLine other({0, 0}, {4, 4}, kFrame);
  EXPECT_EQ(flat.getIntersection(other), cv::Point2d(2, 2));

  // The slopes differ by 0.0005, which counts as parallel although the lines would meet at x =
  // 10000.
  const DirectedLine almostFlat({0, 0}, {2000, 1}, cv::Size(3000, 20));
  EXPECT_TRUE(
      DirectedLine::isInvalid(almostFlat.getIntersection(DirectedLine({0, 5}, {9, 5}, kFrame))));
  EXPECT_TRUE(DirectedLine::isInvalid(flat.getIntersection(DirectedLine())));
}

TEST(DirectedLine, ComesFromPolarCoordinates) {
  // The angle is that of the normal: pi / 2 points down the rows, so the line is row 10 across the
  // rectangle's columns 0 to 99.
  const DirectedLine horizontal =
      DirectedLine::fromPolar(10, std::numbers::pi / 2, {0, 0, 100, 50}, {0, 0});
  EXPECT_EQ(horizontal.orientation(), DirectedLine::kMostlyHorizontal);
  EXPECT_EQ(horizontal.getEndPoints(), std::make_pair(cv::Point(0, 10), cv::Point(99, 10)));

  const DirectedLine vertical = DirectedLine::fromPolar(30, 0, {0, 0, 100, 50}, {0, 0});
  EXPECT_EQ(vertical.getEndPoints(), std::make_pair(cv::Point(30, 0), cv::Point(30, 49)));
  // Measured from (5, 0), the same line lies five pixels further right.
  EXPECT_EQ(DirectedLine::fromPolar(30, 0, {0, 0, 100, 50}, {5, 0}).getEndPoints().first,
            cv::Point(35, 0));
}

}  // namespace
}  // namespace tavex::vel::xqpx::detail
