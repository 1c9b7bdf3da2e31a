/*
 * Checks the helpers that order corners, turn them into rotated rectangles, intersect these and
 * cut a straightened page out of a frame. Expected values come from shapes whose size, turn and
 * area are known beforehand. Corner lists are clockwise from the top left, and the drawing and
 * cutting of a page both depend on that order.
 */
#include <algorithm>
#include <array>

#include "tests/vel/machine_vision/fixtures.h"
#include "vel/machine_vision/geometry/image_ops.h"

namespace tavex::vel::machine_vision {
namespace {

TEST(OrderPoints, StartsAtTheTopLeftWhateverTheGivenOrder) {
  const Points shapes[] = {boxCorners(0, 0, 10, 10),
                           {{2, 0}, {20, 3}, {18, 13}, {0, 10}},
                           {{0, 3}, {18, 0}, {20, 10}, {2, 13}},
                           {{5, 0}, {10, 5}, {5, 10}, {0, 5}}};
  for (const Points& shape : shapes) {
    // next_permutation must start from the sorted order to visit all 24 arrangements. The diamond
    // has no single top left corner; its topmost point comes first.
    std::array order{0, 1, 2, 3};
    do {
      Points points{shape[order[0]], shape[order[1]], shape[order[2]], shape[order[3]]};
      ImageOps::orderPoints(points);
      EXPECT_EQ(points, shape);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

TEST(LevelMinAreaRect, KeepsItsSidesAsThePagePassesThroughLevel) {
  for (const float angle : {-44.f, -1.f, 0.f, 1.f, 44.f}) {
    // The longer side stays the width on both sides of level, so the angle passes from -1 to 1
    // without the sides trading places.
    const cv::RotatedRect found = toRotatedRect(cornersOf({{500, 300}, {400, 200}, angle}));
    EXPECT_NEAR(found.angle, angle, 0.01);
    EXPECT_NEAR(found.size.width, 400, 0.01) << angle;
  }
  // Three points make no quadrilateral, and the result is an empty rectangle.
  EXPECT_TRUE(toRotatedRect({{0, 0}, {9, 0}, {9, 9}}).size.empty());
}

TEST(RotatedRectangleIntersection, GivesTheKindAndThePolygonOfTheOverlap) {
  const cv::RotatedRect square({0, 0}, {100, 100}, 0);
  // A square crossed with itself turned by 45 degrees leaves an octagon of 10000 * 2 * (sqrt(2) -
  // 1), about 8284.3.
  const struct {
    cv::RotatedRect other;
    Intersection kind;
    size_t corners;
    double area;
  } cases[] = {{square, Intersection::kFull, 4, 10000},
               {{{5, 5}, {20, 10}, 30}, Intersection::kFull, 4, 200},
               {{{50, 0}, {100, 100}, 0}, Intersection::kPartial, 4, 5000},
               {{{0, 0}, {100, 100}, 45}, Intersection::kPartial, 8, 8284.3}};
  Points points;
  for (const auto& test : cases) {
    EXPECT_EQ(rotatedRectangleIntersection(square, test.other, points), test.kind);
    EXPECT_EQ(points.size(), test.corners);
    EXPECT_NEAR(convexArea(points), test.area, 0.1);
  }
  EXPECT_EQ(rotatedRectangleIntersection(square, {{200, 0}, {9, 9}, 0}, points),
            Intersection::kNone);
  // Without an overlap the points are left untouched: these eight are still the octagon's.
  EXPECT_EQ(points.size(), 8u);
}

TEST(ImageOps, ContainsFollowsTheTurnAndIncludesTheEdge) {
  EXPECT_TRUE(ImageOps::contains({{0, 0}, {100, 10}, 0}, {50, 5}));
  // The point lies about 42 from the centre along the turned long side, within its half length of
  // 50. Its mirror image below lies as far across the short side, whose half is 5.
  EXPECT_TRUE(ImageOps::contains({{0, 0}, {100, 10}, 45}, {30, 30}));
  EXPECT_FALSE(ImageOps::contains({{0, 0}, {100, 10}, 45}, {30, -30}));
}

TEST(ImageOps, GetRectangleStraightensAndHasAMinimumSize) {
  const Points corners = orderedCornersOf({{600, 350}, {400, 200}, 20});
  const cv::Mat frame = previewOf(cv::Mat(200, 400, CV_8UC3, cv::Scalar::all(240)), corners);
  const cv::Mat page = ImageOps::getRectangle(frame, corners);
  EXPECT_NEAR(page.cols, 400, 1);
  EXPECT_NEAR(page.rows, 200, 1);
  EXPECT_GT(cv::mean(page)[0], 235);
  // A 9 x 9 area is enlarged to the minimum of 100 x 100.
  EXPECT_EQ(ImageOps::getRectangle(frame, boxCorners(0, 0, 9, 9)).size(), cv::Size(100, 100));
}

}  // namespace
}  // namespace tavex::vel::machine_vision
