#include "vel/xqpx/Helpers/image_sampler.h"

#include <gtest/gtest.h>

#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx::detection {
namespace {

// Dark on the left half, light on the right, in all three channels.
cv::Mat verticalEdge() {
  cv::Mat image(10, 10, CV_8UC3, cv::Scalar(10, 10, 10));
  image.colRange(5, 10).setTo(cv::Scalar(110, 60, 10));
  return image;
}

TEST(ImageSampler, MeasuresTheContrastOfTwoPixels) {
  const ImageSampler sampler;
  const cv::Mat image = verticalEdge();
  EXPECT_EQ(sampler.getContrastBetweenPoints(image, 0, 0, 0, 9), 150);
  // Rows and columns outside the image are clamped.
  EXPECT_EQ(sampler.getContrastBetweenPoints(image, -5, -5, 99, 99), 150);
  EXPECT_EQ(sampler.getAdjacentPointContrast(image, 3, 4, ImageSampler::kRight), 150);
  EXPECT_EQ(sampler.getAdjacentPointContrast(image, 3, 4, ImageSampler::kDown), 0);
  EXPECT_THROW(sampler.getAdjacentPointContrast(image, 3, 4, ImageSampler::Direction(4)),
               core::Exception);
}

TEST(ImageSampler, SmoothesOverThreeRowsOrColumns) {
  const ImageSampler sampler;
  const cv::Mat image = verticalEdge();
  // 1 + 0.5 + 0.5 times the difference of each channel.
  EXPECT_EQ(sampler.getSampledPointsContrast(image, 5, 4, ImageSampler::kRight), 300);
  EXPECT_EQ(sampler.getSampledPointsContrast(image, 5, 4, ImageSampler::kDown), 0);
  EXPECT_EQ(sampler.getSampledContrastVertical(image, 5, 0, ImageSampler::kLeft), 0);
  EXPECT_EQ(sampler.getSampledContrastVertical(image.t(), 5, 4, ImageSampler::kRight), 0);
  EXPECT_EQ(sampler.getSampledContrastHorizontal(verticalEdge().t(), 4, 5, ImageSampler::kDown),
            300);
  try {
    sampler.getSampledContrastVertical(image, 5, 4, ImageSampler::kUp);
    ADD_FAILURE();
  } catch (const core::Exception& raised) {
    EXPECT_EQ(raised.description, "Invalid vertical direction");
  }
}

TEST(ImageSampler, MeasuresNothingOnGreyImages) {
  const ImageSampler sampler(4);
  const cv::Mat grey(10, 10, CV_8UC1, cv::Scalar(7));
  EXPECT_EQ(sampler.getContrastBetweenPoints(grey, 0, 0, 9, 9), 0);
  EXPECT_EQ(sampler.getSampledPointsContrast(grey, 5, 5, ImageSampler::kLeft), 0);
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection
