/*
 * Checks how a page outline becomes four corners, and the steps beneath that: collecting edge
 * points for each side, fitting lines to them and measuring which stretch of a side supports its
 * line. Synthetic masks are traced into closed contours, which go to Fitting::fit with the image's
 * height, width and slant, and corners() is then compared with the drawn shape. Corners run
 * counterclockwise from the top left here, not clockwise as in boxCorners. A Fitting carries its
 * corners and slant from call to call, so some cases rely on what an earlier fit left behind.
 */
#include "vel/machine_vision/geometry/fitting.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "vel/machine_vision/geometry/edge_lines.h"

namespace tavex::vel::machine_vision {
namespace {

using Outline = std::vector<std::pair<int, int>>;

// The closed contour of a card with a thumb on its bottom side.
Outline outline_of(const std::array<cv::Point2f, 4>& corners) {
  cv::Mat mask = cv::Mat::zeros(480, 640, CV_8UC1);
  cv::fillConvexPoly(mask, std::vector<cv::Point>(corners.begin(), corners.end()), 255);
  // Corners 1 and 2 are the bottom left and bottom right, so the disc bulges out of the middle of
  // the bottom side, where the fitted line must not follow it.
  cv::circle(mask, (corners[1] + corners[2]) / 2, 25, 255, cv::FILLED);
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
  Outline outline;
  for (cv::Point point : contours.at(0)) outline.emplace_back(point.x, point.y);
  // findContours does not repeat the starting point, so the outline is closed by hand.
  outline.push_back(outline.front());
  return outline;
}

TEST(Fitting, FindsTheCornersOfATurnedCard) {
  for (float degrees : {0, 8, -17, 30}) {
    cv::Point2f box[4];
    cv::RotatedRect({320, 240}, {340, 220}, degrees).points(box);
    // RotatedRect::points starts at the bottom left and goes on to the top left, top right and
    // bottom right; this puts them in the order that corners() uses.
    const std::array<cv::Point2f, 4> corners = {box[1], box[0], box[3], box[2]};
    Fitting fitting;
    // The slant is the turn as a share of 45 degrees, without its sign: 8 degrees give about 0.18,
    // and 30 give 0.67.
    ASSERT_TRUE(fitting.fit(outline_of(corners), 480, 640, std::abs(degrees) / 45)) << degrees;
    const int first = degrees > 22.5;  // Turned that far, the bottom counts as the left side.
    for (int i = 0; i < 4; ++i)
      EXPECT_LT(cv::norm(fitting.corners()[i] - corners[(first + i) % 4]), 3) << degrees;
  }
}

TEST(Fitting, AFailureKeepsTheLastCorners) {
  Fitting fitting;
  ASSERT_TRUE(
      fitting.fit(Outline{{50, 40}, {50, 300}, {400, 300}, {400, 40}, {50, 40}}, 480, 640, 0));
  const auto corners = fitting.corners();
  // In turn: no points, a single point, a left side only 2 pixels from the image border, and
  // points outside the image, since row 480 is one past the last and column -1 one before the
  // first.
  const Outline failures[] = {{},
                              {{9, 9}},
                              {{2, 40}, {2, 300}, {400, 300}, {400, 40}, {2, 40}},
                              {{50, 40}, {50, 480}, {400, 300}, {-1, 40}, {50, 40}}};
  for (const Outline& outline : failures) EXPECT_FALSE(fitting.fit(outline, 480, 640, 0));
  EXPECT_EQ(fitting.corners(), corners);
}

TEST(EdgePoints, OppositeSidesTooCloseCompete) {
  // Twelve rows have one edge at 100 and the other at 100 + gap. At 29 apart the left side loses
  // all its points, at 30 it has ten, and the right side keeps the same support both times.
  for (int gap : {29, 30}) {
    const std::vector<int> near(12, 100), far(12, 100 + gap);
    edges_struct edges;
    find_horz_page_edges({{0, 11}, 1, 6}, {near, far, 0, 135}, edges);
    EXPECT_EQ(edges.points.left.size(), gap == 30 ? 10u : 0u);
    EXPECT_EQ(check_support(Side::kRight, edges.points.right, {0, 0, 100.0 + gap}, 1),
              (numeric::Interval{1, 11}));
  }
}

TEST(EdgeLines, FitTheLayerThatKeepsMostAndNeedFivePoints) {
  std::vector<edge_point> points;
  // Ten points on x = 0.5y + 20, so a left side is a line giving x for y.
  for (int y = 10; y <= 100; y += 10) points.push_back({0.5 * y + 20, 1.0 * y, kSmoothPoint});
  points.push_back({90, 30, kSmoothPoint});  // Far off the side.
  const offsets_type box = {0, 200, 0, 200};

  const auto left = check_side_linear(Side::kLeft, box, 1, points);
  ASSERT_TRUE(left);
  EXPECT_NEAR(left->slope, 0.5, 1e-9);
  EXPECT_NEAR(left->offset, 20, 1e-9);
  std::vector<edge_point> nearOrigin = points;
  // The shift leaves x = 0.5y + 1. A least squares line forced through the origin has the slope
  // sum(xy) / sum(yy), which is 0.5 + 550 / 38500 for y from 10 to 100, provided the stray point
  // stays out.
  for (edge_point& point : nearOrigin) point.x -= 19;
  const auto fromOrigin = check_side_linear(Side::kLeft, box, 1, nearOrigin, Intercept::kOrigin);
  ASSERT_TRUE(fromOrigin);
  EXPECT_EQ(fromOrigin->offset, 0);
  EXPECT_NEAR(fromOrigin->slope, 0.5 + 550.0 / 38500, 1e-9);
  EXPECT_FALSE(check_side_linear(Side::kLeft, box, 1, std::span(points).first(4)));
  EXPECT_FALSE(check_side_linear(Side::kLeft, {0, 200, 60, 200}, 1, points));

  // The same side solved for y is y = 2x - 40. At x = 90 it gives 140 where the stray point has
  // 30, so index 10, the last one added, is reported.
  const auto outlier = test_edge_param(kSmoothPoint, points, {2, -40}, 1);
  ASSERT_TRUE(outlier);
  EXPECT_EQ(outlier->index, 10);

  // Without support the interval comes back inverted, its minimum above its maximum, and the
  // bounds differ between a left and a top side. Code that looks for an empty result should
  // compare the two ends, not one fixed value.
  EXPECT_EQ(check_support(Side::kLeft, points, {0, 0, 1000}, 1),
            (numeric::Interval{1'000'000, -1'000'000}));
  EXPECT_EQ(check_support(Side::kTop, points, {0, 0, 1000}, 1),
            (numeric::Interval{100'000, -100'000}));

  tetragon_sides_type sides{};
  sides.right = {0.1, 0.2, 5, 7};
  // The flags run left, right, top, bottom, and false marks a rejected side. Such a side becomes a
  // straight line on the last column or row, 639 or 479, while its c_crop stays as it was. Width
  // comes before height here, the reverse of Fitting::fit.
  reset_eq_of_rejected_sides(640, 480, {true, false, true, false}, sides);
  EXPECT_EQ(sides.right.c, 639);
  EXPECT_EQ(sides.right.c_crop, 7);
  EXPECT_EQ(sides.bottom.c, 479);
  EXPECT_EQ(sides.right.a + sides.right.b, 0);
}

TEST(EdgePoints, FollowTheirTetragonIntoTheTarget) {
  const tetragon_type source = {{20, 10}, {210, 30}, {10, 120}, {230, 110}};
  const tetragon_type target = numeric::upright_tetragon(0, 0, 200, 100);
  edges_struct edges;
  // Edges are added in the order of kCorners, so index i below belongs to corner i.
  for (auto corner : numeric::kCorners) add_extra_edge(source.*corner, edges);
  rectangularize_edges(source, target, edges);
  for (int i = 0; i < 4; ++i) {
    const edge_point& point = edges.extra_edges[i];
    EXPECT_LT(length_of({point.x, point.y}, target.*numeric::kCorners[i]), 1e-9);
  }
}

// Every pixel of the outline of a 600 x 400 page at (200, top) in a 1000 x 800 image, with a thin
// line running up along its left side to row `reach` when that lies above the page.
Outline page_outline(int top, int reach) {
  cv::Mat mask = cv::Mat::zeros(800, 1000, CV_8UC1);
  cv::rectangle(mask, cv::Rect(200, top, 600, 400), 255, cv::FILLED);
  // The line is one pixel wide, so it lengthens the left side upward without moving the page's own
  // corners.
  if (reach < top) cv::line(mask, {200, reach}, {200, top}, 255);
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
  Outline outline;
  for (cv::Point point : contours.at(0)) outline.emplace_back(point.x, point.y);
  outline.push_back(outline.front());
  return outline;
}

TEST(Fitting, CheckedCornerSupportFindsAnUprightPage) {
  Fitting fitting(Fitting::CornerSupport::kChecked);
  ASSERT_TRUE(fitting.fit(page_outline(200, 200), 800, 1000, 0));
  // The filled rectangle ends at column 200 + 600 - 1 and row 200 + 400 - 1, hence 799 and 599.
  const std::array<cv::Point2f, 4> expected = {cv::Point2f(200, 200), cv::Point2f(200, 599),
                                               cv::Point2f(799, 599), cv::Point2f(799, 200)};
  for (int i = 0; i < 4; ++i) EXPECT_LT(cv::norm(fitting.corners()[i] - expected[i]), 1) << i;
}

TEST(Fitting, SupportRunningOnMoreThan200PixelsPastACornerFails) {
  // The support of the left side starts at the row after the line's end.
  const struct {
    // The page's top is at row 300 and the support starts at reach + 1, so it runs 199, 200 and
    // 201 pixels past the corner; only the last is more than 200.
    int reach;
    bool fits;
  } cases[] = {{100, true}, {99, true}, {98, false}};
  for (const auto& [reach, fits] : cases) {
    const Outline outline = page_outline(300, reach);
    EXPECT_TRUE(Fitting().fit(outline, 800, 1000, 0)) << reach;
    Fitting checked(Fitting::CornerSupport::kChecked);
    // A clean page comes first, so that a refused outline has earlier corners to leave in place.
    ASSERT_TRUE(checked.fit(page_outline(300, 300), 800, 1000, 0));
    const auto before = checked.corners();
    EXPECT_EQ(checked.fit(outline, 800, 1000, 0), fits) << reach;
    if (!fits) {
      EXPECT_EQ(checked.corners(), before);
    }
  }
}

TEST(Fitting, CheckedSupportKeepsTheCornersOfATurnedPage) {
  cv::Point2f box[4];
  cv::RotatedRect({320, 240}, {340, 220}, 20).points(box);
  const Outline outline = outline_of({box[1], box[0], box[3], box[2]});
  Fitting plain;
  Fitting checked(Fitting::CornerSupport::kChecked);
  ASSERT_TRUE(plain.fit(outline, 480, 640, 20.0f / 45));
  ASSERT_TRUE(checked.fit(outline, 480, 640, 20.0f / 45));
  EXPECT_EQ(checked.corners(), plain.corners());
}

TEST(Fitting, SplitFiltersActAboveHalfASlant) {
  for (float slant : {0.5f, 0.6f, -0.6f}) {
    Fitting fitting;
    // This fit has no points to work on, but it still sets the slant that the filters read.
    fitting.fit(Outline{}, 10, 10, slant);
    std::vector<edge_point> points = {
        {5, 9, kSmoothPoint}, {5, 11, kSmoothPoint}, {5, 9, kRoughPoint}};
    fitting.edgePointFilterSplitLeft(points, 10);
    fitting.edgePointFilterSplitRight(points, 10);
    // The limit is exclusive and ignores the sign: 0.5 leaves the points alone, while 0.6 and -0.6
    // remove both smooth ones. The rough point survives although it shares its place with the
    // first.
    const bool split = std::abs(slant) > 0.5f;
    EXPECT_EQ(points[0].label, split ? kRemovedPoint : kSmoothPoint) << slant;
    EXPECT_EQ(points[1].label, split ? kRemovedPoint : kSmoothPoint) << slant;
    EXPECT_EQ(points[2].label, kRoughPoint) << slant;
  }
}

}  // namespace
}  // namespace tavex::vel::machine_vision
