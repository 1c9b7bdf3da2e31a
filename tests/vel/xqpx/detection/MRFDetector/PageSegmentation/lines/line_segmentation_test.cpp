#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/line_segmentation.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace tavex::vel::xqpx::detection {
namespace {

std::vector<cv::Vec4f> segmentsOf(const cv::Mat& image, ProcessInfo& info) {
  LineSegmentation segmentation;
  segmentation.process(image, info, true, 0.05, 3, 3);
  std::vector<cv::Vec4f> segments = {cv::Vec4f(1, 2, 3, 4)};
  segmentation.searchLineSegments(image, info, segments, -1, 15);
  return segments;
}

TEST(LineSegmentation, TakesColourImagesOnly) {
  ProcessInfo info;
  try {
    LineSegmentation().process(cv::Mat(20, 20, CV_8UC1, cv::Scalar(0)), info, true, 0.05, 3, 3);
    FAIL();
  } catch (const cv::Exception& error) {
    EXPECT_EQ(error.code, cv::Error::StsAssert);
    EXPECT_EQ(error.err, "!image.empty() && image.channels() >= 3");
  }
  cv::Mat empty;
  EXPECT_THROW(LineSegmentation().drawSegments(empty, {}, true), cv::Exception);
}

TEST(LineSegmentation, FindsNoSegmentInAUniformImage) {
  ProcessInfo info;
  EXPECT_TRUE(segmentsOf(cv::Mat(480, 640, CV_8UC3, cv::Scalar(90, 90, 90)), info).empty());
  // The field is taken at 0.8 of the image's size; every pixel passes a zero threshold.
  EXPECT_EQ(info.width, 512);
  EXPECT_EQ(info.height, 384);
  EXPECT_EQ(info.count, 512 * 384);
}

TEST(LineSegmentation, FindsAStraightEdgeAsOneSegment) {
  cv::Mat image(480, 640, CV_8UC3, cv::Scalar(40, 40, 40));
  image.rowRange(240, 480).colRange(100, 540).setTo(cv::Scalar(220, 220, 220));
  image.rowRange(240, 480).colRange(540, 640).setTo(cv::Scalar(40, 40, 40));
  ProcessInfo info;
  std::vector<cv::Vec4f> segments = segmentsOf(image, info);
  // The step's top edge, between rows 239 and 240, from column 100 to 540.
  const auto horizontal = std::find_if(segments.begin(), segments.end(), [](const cv::Vec4f& s) {
    return std::abs(s[1] - s[3]) < 2 && std::abs(s[2] - s[0]) > 300;
  });
  ASSERT_NE(horizontal, segments.end());
  const float left = std::min((*horizontal)[0], (*horizontal)[2]);
  const float right = std::max((*horizontal)[0], (*horizontal)[2]);
  EXPECT_NEAR(left, 100, 3);
  EXPECT_NEAR(right, 540, 3);
  EXPECT_NEAR((*horizontal)[1], 239.5, 1);
  EXPECT_EQ(std::count_if(segments.begin(), segments.end(),
                          [](const cv::Vec4f& s) { return std::abs(s[1] - s[3]) < 2; }),
            1);
}

TEST(LineSegmentation, DrawsIntoTheFirstChannelOnly) {
  cv::Mat mask(10, 10, CV_8UC1, cv::Scalar(0));
  LineSegmentation segmentation;
  segmentation.drawSegments(mask, {cv::Vec4f(1, 1, 8.4f, 1)}, false);
  EXPECT_EQ(cv::countNonZero(mask), 0);
  segmentation.drawSegments(mask, {cv::Vec4f(1, 1, 8.4f, 1)}, true);
  EXPECT_EQ(cv::countNonZero(mask), 8);
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection
