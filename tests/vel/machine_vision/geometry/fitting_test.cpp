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
  cv::circle(mask, (corners[1] + corners[2]) / 2, 25, 255, cv::FILLED);
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
  Outline outline;
  for (cv::Point point : contours.at(0)) outline.emplace_back(point.x, point.y);
  outline.push_back(outline.front());
  return outline;
}

TEST(Fitting, FindsTheCornersOfATurnedCard) {
  for (float degrees : {0, 8, -17, 30}) {
    cv::Point2f box[4];
    cv::RotatedRect({320, 240}, {340, 220}, degrees).points(box);
    const std::array<cv::Point2f, 4> corners = {box[1], box[0], box[3], box[2]};
    Fitting fitting;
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
  const Outline failures[] = {{},
                              {{9, 9}},
                              {{2, 40}, {2, 300}, {400, 300}, {400, 40}, {2, 40}},
                              {{50, 40}, {50, 480}, {400, 300}, {-1, 40}, {50, 40}}};
  for (const Outline& outline : failures) EXPECT_FALSE(fitting.fit(outline, 480, 640, 0));
  EXPECT_EQ(fitting.corners(), corners);
}

TEST(EdgePoints, OppositeSidesTooCloseCompete) {
  for (int gap : {29, 30}) {
    const std::vector<int> near(12, 100), far(12, 100 + gap);
    edges_struct edges;
    find_horz_page_edges({{0, 11}, 1, 6}, {near, far, 0, 135}, edges);
    EXPECT_EQ(edges.points.left.size(), gap == 30 ? 10u : 0u);
    EXPECT_EQ(check_support(Side::kRight, edges.points.right, {0, 0, 100.0 + gap}, 1),
              (numeric::Interval{1, 11}));
  }
}

TEST(EdgePoints, FollowTheirTetragonIntoTheTarget) {
  const tetragon_type source = {{20, 10}, {210, 30}, {10, 120}, {230, 110}};
  const tetragon_type target = numeric::upright_tetragon(0, 0, 200, 100);
  edges_struct edges;
  for (auto corner : numeric::kCorners) add_extra_edge(source.*corner, edges);
  rectangularize_edges(source, target, edges);
  for (int i = 0; i < 4; ++i) {
    const edge_point& point = edges.extra_edges[i];
    EXPECT_LT(length_of({point.x, point.y}, target.*numeric::kCorners[i]), 1e-9);
  }
}

}  // namespace
}  // namespace tavex::vel::machine_vision
