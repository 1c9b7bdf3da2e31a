/*
 * Runs the detector's edge search on synthetic planes: wide derivatives, an adaptive Canny map,
 * then a Hough search for one line of a given orientation. edgeOf keeps the steps in this order,
 * since the map needs the derivatives and the line search needs both. A line is given by rho and
 * theta, its signed distance from the origin and the angle of its normal, and found tells whether
 * there is one.
 */
#include "vel/xqpx/detection/FARDetector/edge_map.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace tavex::vel::xqpx::detection::detail::far {
namespace {

// The edge of a plane as the detector searches it: 7 x 7 derivatives, the map, the line.
Edge edgeOf(const cv::Mat& source, Edge::Orientation orientation, int angleDeviation = 5) {
  cv::Mat plane = source.clone(), dx, dy;
  cv::Sobel(plane, dx, CV_16S, 1, 0, 7);
  cv::Sobel(plane, dy, CV_16S, 0, 1, 7);
  cv::Mat edges = adaptiveCanny(plane, dx, dy);
  return hough(edges, dx, dy, orientation, angleDeviation);
}

std::string errorOf(const cv::Mat& plane, int angleDeviation) {
  try {
    edgeOf(plane, Edge::HORIZONTAL, angleDeviation);
  } catch (const cv::Exception& error) {
    // The err field holds the bare message; what() would add the source position.
    return error.err;
  }
  return "";
}

TEST(FrameEdgeMap, FindsAStepOnlyAlongItsOwnDirection) {
  cv::Mat horizontalStep(40, 800, CV_8UC1, cv::Scalar(40));
  horizontalStep.rowRange(20, 40).setTo(200);
  const Edge horizontal = edgeOf(horizontalStep, Edge::HORIZONTAL);
  ASSERT_TRUE(horizontal.found);
  EXPECT_NEAR(horizontal.theta, CV_PI / 2, CV_PI / 180);
  // The wide derivatives and the floors of the votes put it up to three rows early.
  EXPECT_NEAR(horizontal.rho, 20, 3);
  EXPECT_FALSE(edgeOf(horizontalStep, Edge::VERTICAL).found);

  cv::Mat verticalStep(800, 60, CV_8UC1, cv::Scalar(200));
  verticalStep.colRange(30, 60).setTo(30);
  const Edge vertical = edgeOf(verticalStep, Edge::VERTICAL);
  ASSERT_TRUE(vertical.found);
  // The normal's angle is about pi, not 0, so the distance is negative: 30 * cos(pi) = -30.
  EXPECT_NEAR(vertical.theta, CV_PI, CV_PI / 180);
  EXPECT_NEAR(vertical.rho, -30, 3);
}

TEST(FrameEdgeMap, FindsNothingInAConstantPlane) {
  cv::Mat plane(40, 800, CV_8UC1, cv::Scalar(90)), dx, dy;
  cv::Sobel(plane, dx, CV_16S, 1, 0, 7);
  cv::Sobel(plane, dy, CV_16S, 0, 1, 7);
  cv::Mat edges = adaptiveCanny(plane, dx, dy);
  EXPECT_EQ(cv::countNonZero(edges), 0);
  EXPECT_FALSE(hough(edges, dx, dy, Edge::HORIZONTAL, 5).found);
}

TEST(FrameEdgeMap, RefusesAnEmptyAngleRangeOrATinyPlane) {
  // A deviation of 0 leaves no angles between the two limits, and the Hough transform refuses
  // that.
  EXPECT_EQ(errorOf(cv::Mat(40, 800, CV_8UC1, cv::Scalar(0)), 0),
            "theta + theta_min (param1) must be <= theta_max (param2)");
  EXPECT_EQ(errorOf(cv::Mat(5, 5, CV_8UC1, cv::Scalar(0)), 5),
            "rho, theta and threshold must be positive");
}

TEST(FrameEdgeMap, ReturnsTheFirstOfEqualLines) {
  // Two equal steps: the smaller distance wins.
  cv::Mat plane(60, 800, CV_8UC1, cv::Scalar(40));
  // The plane brightens at rows 15 and 45 and darkens at row 30 between them.
  plane.rowRange(15, 30).setTo(200);
  plane.rowRange(45, 60).setTo(200);
  const Edge edge = edgeOf(plane, Edge::HORIZONTAL);
  ASSERT_TRUE(edge.found);
  EXPECT_LT(edge.rho, 30);
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection::detail::far
