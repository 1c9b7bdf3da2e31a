/*
 * Paints page shapes into masks and checks the corners and confidences that findSingleContour
 * derives from them. Mask, settings and the mask's scale go in, and the outcome is both a return
 * code and a ShapeResults, which tests reuse from call to call. The settings decide how strict it
 * is: scannerSettings() demands nearly square corners, while a default-built object serves as a
 * phone picture. The later tests call the helpers for rectangle corners, edges and angles
 * directly.
 */
#include "vel/xqpx/detection/MRFDetector/RandomFields/document_shape.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace tavex::vel::xqpx::detection::detail {
namespace {

using Corners = std::vector<cv::Point2f>;

RandomFieldsConfigurationDetail scannerSettings(std::vector<float> aspectRatios) {
  RandomFieldsConfigurationDetail settings;
  settings.scannerImage = true;
  settings.mobileImage = false;
  settings.aspectRatios = std::move(aspectRatios);
  return settings;
}

cv::Mat maskWith(const Corners& polygon) {
  cv::Mat mask = cv::Mat::zeros(300, 400, CV_8UC1);
  // Converting to cv::Point rounds to whole pixels, and the outline itself is painted too, so x
  // from 100 to 299 fills 200 columns.
  cv::fillConvexPoly(mask, std::vector<cv::Point>(polygon.begin(), polygon.end()), 255);
  return mask;
}

void expectCorners(const Corners& found, const Corners& expected) {
  ASSERT_EQ(found.size(), expected.size());
  for (size_t i = 0; i < found.size(); ++i) EXPECT_LT(cv::norm(found[i] - expected[i]), 1) << i;
}

const Corners kHalfAspect = {{100, 100}, {299, 100}, {299, 199}, {100, 199}};

TEST(DocumentShape, MovesTheFirstOfEquallySupportedLongSidesToTheOneExpectedAspect) {
  ShapeResults results;
  // The page is 199 wide and 99 high, about 0.5. For 0.63 it needs 199 * 0.63 = 125.4 in height,
  // so with the bottom kept at 199 the top moves to 73.6.
  ASSERT_EQ(findSingleContour(maskWith(kHalfAspect), scannerSettings({0.63f}), 1, results),
            kAccepted);
  // Counted in the cut mask where the sides lie, the top and bottom are equally white.
  expectCorners(results.corners, {{100, 73.6f}, {299, 73.6f}, {299, 199}, {100, 199}});
  EXPECT_EQ(results.aspectConfidence, 0);
  EXPECT_EQ(results.angleConfidence, 1);
  ASSERT_EQ(results.edgeConfidences.size(), 4u);
  EXPECT_LT(results.edgeConfidences[0], 0.9);  // The moved top runs through the background.
  EXPECT_GT(results.edgeConfidences[2], 0.9);  // The bottom stays on the page's edge.

  // With 0.5 listed as well, 99 / 199 = 0.497 is near enough to it, so nothing moves and the
  // aspect confidence is 1.
  ASSERT_EQ(findSingleContour(maskWith(kHalfAspect), scannerSettings({0.63f, 0.5f}), 1, results),
            kAccepted);
  expectCorners(results.corners, kHalfAspect);
  EXPECT_EQ(results.aspectConfidence, 1);
  ASSERT_EQ(results.areaConfidences.size(), 4u);
  for (float confidence : results.areaConfidences) EXPECT_GT(confidence, 0.95);
}

TEST(DocumentShape, TheOneLongSideKeepsItsPlaceAndTheFarCornersMove) {
  const Corners corners = {{0, 0}, {200, 0}, {150, 80}, {50, 80}};
  const cv::Mat mask = cv::Mat::zeros(300, 400, CV_8UC1);
  // The target is 0.5 * 200 = 100. The side from (0, 0) to (50, 80) is 94.3 long and is extended
  // in its own direction, which takes the corner to about (53, 84.8).
  const Corners out = InferDocumentShape(0.5, mask, corners);
  EXPECT_EQ(out[0], corners[0]);
  EXPECT_EQ(out[1], corners[1]);
  // 100 pixels along each adjacent side from the long side's ends.
  EXPECT_NEAR(cv::norm(out[3] - corners[0]), 100, 1e-3);
  EXPECT_NEAR(cv::norm(out[2] - corners[1]), 100, 1e-3);
}

TEST(DocumentShape, ScannerImagesRejectCornersOffSquare) {
  // A parallelogram whose corners lie 3 degrees off square.
  const float shift = 100 * std::tan(3 * static_cast<float>(CV_PI) / 180);
  // shift is 5.24 and maskWith rounds it to 5, which leaves the painted corners about 2.9 degrees
  // off square.
  const Corners skewed = {{100, 100}, {300, 100}, {300 + shift, 200}, {100 + shift, 200}};
  ShapeResults results;
  EXPECT_EQ(findSingleContour(maskWith(skewed), scannerSettings({}), 1, results), kRejected);
  EXPECT_EQ(results.angleConfidence, 0);
  EXPECT_EQ(results.corners, Corners(4));

  RandomFieldsConfigurationDetail phone;
  EXPECT_EQ(findSingleContour(maskWith(skewed), phone, 1, results), kAccepted);
  EXPECT_EQ(results.angleConfidence, 1);
}

TEST(DocumentShape, EmptyAndFullMasks) {
  const cv::Mat black = cv::Mat::zeros(300, 400, CV_8UC1);
  const cv::Mat white(300, 400, CV_8UC1, cv::Scalar(255));
  RandomFieldsConfigurationDetail phone;
  ShapeResults results;
  // A value put in beforehand, to show that calls ending without an accepted page leave
  // aspectConfidence alone, while a rejection zeroes the corners.
  results.aspectConfidence = 0.5f;
  EXPECT_EQ(findSingleContour(black, phone, 1, results), kNoContour);
  EXPECT_EQ(findSingleContour(white, phone, 1, results), kRejected);
  EXPECT_EQ(results.corners, Corners(4));
  EXPECT_EQ(results.areaConfidences, std::vector<float>(3));
  EXPECT_EQ(results.aspectConfidence, 0.5f);
  EXPECT_EQ(findSingleContour(white, scannerSettings({}), 1, results), kNoContour);
}

TEST(DocumentShape, ResultCornersAreInInputPixels) {
  RandomFieldsConfigurationDetail settings;
  ShapeResults results;
  // The mask counts as made at half scale, so its corners are divided by 0.5: 299 becomes 598. The
  // second run reaches the same without corner detection.
  ASSERT_EQ(findSingleContour(maskWith(kHalfAspect), settings, 0.5f, results), kAccepted);
  expectCorners(results.corners, {{200, 200}, {598, 200}, {598, 398}, {200, 398}});

  settings.cornerDetection = false;
  ASSERT_EQ(findSingleContour(maskWith(kHalfAspect), settings, 0.5f, results), kAccepted);
  expectCorners(results.corners, {{200, 200}, {598, 200}, {598, 398}, {200, 398}});
}

TEST(DocumentShape, RectangleCornersDoNotDependOnTheAngleConvention) {
  Corners result, working, turnedResult, turnedWorking;
  // One rectangle described in two ways: width and height swapped and the angle turned by 90
  // degrees, from -60 to 30.
  estimateFourCorners({{50, 40}, {60, 30}, -60}, {0, 0}, 1, result, working);
  estimateFourCorners({{50, 40}, {30, 60}, 30}, {0, 0}, 1, turnedResult, turnedWorking);
  expectCorners(result, turnedResult);
  expectCorners(working, result);
}

TEST(DocumentShape, EdgeConfidencesAreCapped) {
  const cv::Mat white(300, 400, CV_8UC1, cv::Scalar(255));
  for (float confidence : EdgeConfidences(white, kHalfAspect)) EXPECT_EQ(confidence, 1);
}

TEST(DocumentShape, AngleChecks) {
  const struct {
    std::vector<float> angles;
    float confidence;
    bool right;
  } cases[] = {
      {{90, 90, 90, 90}, 1, true},   {{90, 91.6f, 90, 88.4f}, 1, false},
      {{90, 90, 110, 70}, 0, false},  // Two right corners, the others 40 degrees apart.
      {{90, 80, 96, 94}, 1, false},   // One right corner, one obtuse.
      {{90, 97, 96, 77}, 0, false},   // One right corner, two obtuse.
  };
  // AngleCheck with false lets 1.6 degrees pass where RightAngleCheck does not; with true, below,
  // 1.2 degrees is already refused.
  for (const auto& [angles, confidence, right] : cases) {
    EXPECT_EQ(AngleCheck(angles, false), confidence) << angles[1];
    EXPECT_EQ(RightAngleCheck(angles), right) << angles[1];
  }
  EXPECT_EQ(AngleCheck({90, 91.2f, 90, 88.8f}, true), 0);
  EXPECT_FALSE(minmaxAngleDivCheck({90, 70, 110, 90}));
  EXPECT_TRUE(minmaxAngleDivCheck({85, 95, 85, 95}));
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection::detail
