// Page finding in photographs of a camera's size: pages turned far, light grained desks, a second
// surface along a border. Scenes that the page finder is not built for are asserted as its known
// failures, so that a change in either direction is seen.

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "tests/host/support/processing.h"
#include "tests/support/documents.h"

namespace test_support {
namespace {

const cv::Size kCameraFrame(4000, 3000);  // 12 megapixels.
const cv::Size2f kPageInFrame(1650, 2135);

cv::Mat letter_page() { return render_prose_page({1700, 2200}, {.size = 33}, 240); }

// The page in the middle of the frame, turned clockwise by `degrees`.
Corners turned_page(double degrees) {
  const cv::RotatedRect placed({2000, 1500}, kPageInFrame, static_cast<float>(degrees));
  cv::Point2f points[4];  // Bottom left, top left, top right, bottom right.
  placed.points(points);
  return {points[1], points[2], points[0], points[3]};
}

std::vector<cv::Point2f> outline(const Corners& c) { return {c[0], c[1], c[3], c[2]}; }

// Of the found and the true page, whichever corner each calls its first.
double overlap(const Corners& found, const Corners& truth) {
  std::vector<cv::Point2f> shared;
  const double common =
      cv::intersectConvexConvex(outline(found), outline(truth), shared, /*handleNested=*/true);
  const double either = cv::contourArea(outline(found)) + cv::contourArea(outline(truth)) - common;
  return either > 0 ? common / either : 0;
}

double found_overlap(const Scene& scene) {
  const Processed result = process(kCropOperations, host_image(scene.image));
  if (result.status != 0) return 0;
  return overlap(result.report().page_corners(), scene.corners);
}

TEST(CameraScenes, PagesTurnedFarOnAPlainDeskAreFound) {
  for (const double degrees : {10.0, 20.0, 30.0, 44.0, 44.5, 45.5, 46.0}) {
    const Scene scene = photograph(letter_page(), kCameraFrame, turned_page(degrees));
    EXPECT_GT(found_overlap(scene), 0.97) << degrees << " degrees";
  }
}

// The walk in from a border keeps a point for that border's side only where the page's edge moves
// by less than one step per step, so that of the two edges that face a border the steeper one is
// the side. At exactly 45 degrees both edges facing the left border pass at about every other
// point, no line fits the mixture, and the left side is completed as a side beyond the frame would
// be: a margin inside the image's border. Half a degree either way is found.
TEST(CameraScenes, KnownFailureAPageTurnedExactlyHalfwayLosesASide) {
  for (const double degrees : {45.0, -45.0, 135.0}) {
    const Scene scene = photograph(letter_page(), kCameraFrame, turned_page(degrees));
    EXPECT_LT(found_overlap(scene), 0.6) << degrees << " degrees";
  }
}

// Under calm border bands the walk in from the border stops on the first grain line: the whole
// frame, or most of it, is taken for the page.
TEST(CameraScenes, KnownFailureALightGrainedDeskHidesThePage) {
  for (const double degrees : {0.0, 10.0, 30.0, 45.0}) {
    const Scene scene =
        photograph_over(letter_page(), grained_desk(kCameraFrame), turned_page(degrees));
    EXPECT_LT(found_overlap(scene), 0.5) << degrees << " degrees";
  }
}

// A darker surface along half of the bottom border, such as a second object on the desk.
TEST(CameraScenes, KnownFailureASecondSurfaceAlongABorderMisleadsTheSearch) {
  cv::Mat desk(kCameraFrame, CV_8UC3, cv::Scalar::all(60));
  add_noise(desk, 2);
  desk(cv::Rect(0, 2600, 2000, 400)).setTo(cv::Scalar(25, 30, 35));
  for (const double degrees : {0.0, 10.0, 30.0}) {
    const Scene scene = photograph_over(letter_page(), desk, turned_page(degrees));
    EXPECT_LT(found_overlap(scene), 0.8) << degrees << " degrees";
  }
}

}  // namespace
}  // namespace test_support
