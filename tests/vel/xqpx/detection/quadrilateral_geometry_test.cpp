#include "vel/xqpx/detection/quadrilateral_geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavex::vel::xqpx::detection {
namespace {

using Polygon = std::vector<cv::Point2f>;

const Polygon kSquare = {{2, 2}, {5, 2}, {5, 5}, {2, 5}};

TEST(QuadrilateralGeometry, PointsOnAnEdgeAreInsideForEitherWinding) {
  const Polygon reversed(kSquare.rbegin(), kSquare.rend());
  const struct {
    cv::Point2f point;
    bool inside;
  } cases[] = {
      {{3, 3}, true}, {{2, 3.5f}, true}, {{5, 5}, true}, {{5.01f, 3}, false}, {{1, 1}, false}};
  for (const auto& [point, inside] : cases) {
    EXPECT_EQ(isInConvexPolygon(point, kSquare), inside) << point;
    EXPECT_EQ(isInConvexPolygon(point, reversed), inside) << point;
  }
}

TEST(QuadrilateralGeometry, CountsWhitePixelsOnTheOutlineAndClipsToTheMask) {
  cv::Mat mask(8, 8, CV_8UC1, cv::Scalar(255));
  EXPECT_EQ(countWhitePixels(mask, kSquare), 16);
  EXPECT_EQ(countWhitePixels(mask, {{-3, -3}, {1.5f, -3}, {1.5f, 1.5f}, {-3, 1.5f}}), 4);
  EXPECT_EQ(countWhitePixels(mask, {{20, 20}, {30, 20}, {30, 30}, {20, 30}}), 0);
  EXPECT_EQ(countWhitePixels(mask, {{-30, -30}, {-20, -30}, {-20, -20}, {-30, -20}}), 0);
  mask.at<uchar>(3, 4) = 0;
  mask.at<uchar>(6, 6) = 0;
  EXPECT_EQ(countWhitePixels(mask, kSquare), 15);
}

TEST(QuadrilateralGeometry, AreaOfTwoHeronTrianglesNeverGoesNegative) {
  EXPECT_NEAR(quadrilateralArea({{0, 0}, {40, 0}, {40, 30}, {0, 30}}), 1200, 1e-9);
  EXPECT_NEAR(quadrilateralArea({{0, 0}, {40, 0}, {30, 30}, {10, 30}}), 900, 1e-9);
  // Collinear corners, whose radicands come out a hair below zero in double precision.
  EXPECT_EQ(quadrilateralArea({{0, 0}, {1, 3}, {8, 24}, {3, 9}}), 0);
}

TEST(QuadrilateralGeometry, OnlyOnePositiveRatioIsUnique) {
  const struct {
    std::vector<float> ratios;
    bool unique;
  } cases[] = {{{0.63f}, true}, {{}, false}, {{-1}, false}, {{0}, false}, {{0.5f, 0.7f}, false}};
  for (const auto& [ratios, unique] : cases) {
    bool found = !unique;
    const float ratio = hasUniqueAspect(ratios, found);
    EXPECT_EQ(found, unique);
    EXPECT_EQ(ratio, unique ? ratios.front() : std::numeric_limits<float>::max());
  }
}

TEST(QuadrilateralGeometry, CropSizeTakesTheLongerSidesAndTheCallersRounding) {
  const Polygon wide = {{0, 0}, {1000, 0}, {1000, 650}, {0, 650}};
  const Polygon tall = {{0, 0}, {300.5f, 0}, {300.5f, 500.7f}, {0, 500.7f}};
  const Polygon skewed = {{0, 0}, {101.9f, 0}, {101.9f, 20}, {0, 20}};
  const struct {
    const Polygon& corners;
    float ratio;
    LongSideRounding rounding;
    cv::Size size;
  } cases[] = {
      {wide, -1, LongSideRounding::kAfterRatio, {1000, 650}},
      {wide, 0.7071f, LongSideRounding::kAfterRatio, {1000, 707}},
      {tall, 0, LongSideRounding::kAfterRatio, {300, 500}},
      {tall, -1, LongSideRounding::kBeforeRatio, {300, 500}},
      {skewed, 0.6f, LongSideRounding::kAfterRatio, {101, 61}},
      {skewed, 0.6f, LongSideRounding::kBeforeRatio, {101, 60}},
  };
  for (const auto& [corners, ratio, rounding, size] : cases) {
    EXPECT_EQ(cropSize(corners, ratio, rounding), size) << corners << ratio;
  }
}

TEST(QuadrilateralGeometry, CropMapsTheCornersOntoTheWholeImageAndFillsBlack) {
  cv::Mat image(80, 100, CV_8UC3);
  cv::randu(image, 1, 255);
  const cv::Mat page = crop(image, {{10, 20}, {60, 20}, {60, 50}, {10, 50}}, {50, 30});
  EXPECT_EQ(cv::norm(page, image(cv::Rect(10, 20, 50, 30)), cv::NORM_INF), 0);

  const cv::Mat beyond = crop(image, {{80, 0}, {120, 0}, {120, 40}, {80, 40}}, {40, 40});
  EXPECT_EQ(beyond.at<cv::Vec3b>(10, 30), cv::Vec3b(0, 0, 0));
  EXPECT_EQ(beyond.at<cv::Vec3b>(10, 5), image.at<cv::Vec3b>(10, 85));
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection
