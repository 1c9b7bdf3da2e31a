#include <gtest/gtest.h>

#include <numbers>

#include <opencv2/imgproc.hpp>

#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/color_line_segmentation.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

using Hough = std::vector<cv::Vec3f>;

cv::Mat randomMask(unsigned seed) {
  cv::RNG random(seed);
  cv::Mat mask(120 + random.uniform(0, 40), 160 + random.uniform(0, 40), CV_8UC1, cv::Scalar(0));
  for (int i = 0; i < 6; ++i) {
    cv::line(mask, {random.uniform(0, mask.cols), random.uniform(0, mask.rows)},
             {random.uniform(0, mask.cols), random.uniform(0, mask.rows)}, 255);
  }
  for (int i = 0; i < 80; ++i)
    mask.at<uchar>(random.uniform(0, mask.rows), random.uniform(0, mask.cols)) = 255;
  return mask;
}

TEST(HoughLines, AreThoseOfOpenCvLineForLine) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const cv::Mat mask = randomMask(seed);
    const float thetaStep = seed % 2 ? 0.008726646f : 0.017453292f;
    Hough expected;
    cv::HoughLines(mask, expected, 1, thetaStep, 20);
    Hough found = {cv::Vec3f(7, 7, 7)};
    ColorLineSegmentaton::findHoughLines(mask, 1, thetaStep, 20, found, 100000, 0, std::numbers::pi,
                                         false);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(found.front(), cv::Vec3f(7, 7, 7));
    EXPECT_EQ(Hough(found.begin() + 1, found.end()), expected) << seed;
  }
}

TEST(HoughLines, ChecksItsArgumentsAndAllowsAnEmptyAngleRange) {
  const cv::Mat mask = randomMask(3);
  Hough lines;
  ColorLineSegmentaton::findHoughLines(mask, 1, 0.01f, 0, lines, 10, 1.0, 1.0, false);
  EXPECT_TRUE(lines.empty());
  try {
    ColorLineSegmentaton::findHoughLines(mask, 1, 0.01f, 0, lines, 10, 2.0, 1.0, false);
    FAIL();
  } catch (const cv::Exception& error) {
    EXPECT_EQ(error.code, cv::Error::StsBadArg);
    EXPECT_EQ(error.err, "max_theta must be greater than min_theta");
  }
  cv::Mat wide;
  mask.convertTo(wide, CV_16U);
  EXPECT_THROW(ColorLineSegmentaton::findHoughLines(wide, 1, 0.01f, 0, lines, 10, 0, 1.0, false),
               cv::Exception);
}

TEST(HoughLines, BalancedKeepsHalfForEachDirection) {
  cv::Mat mask(200, 300, CV_8UC1, cv::Scalar(0));
  for (int i = 0; i < 40; ++i) cv::line(mask, {0, 5 + 4 * i}, {299, 7 + 4 * i}, 255);
  Hough plain;
  ColorLineSegmentaton::findHoughLines(mask, 1, 0.008726646f, 200, plain, 40, 0, std::numbers::pi,
                                       false);
  Hough balanced;
  ColorLineSegmentaton::findHoughLines(mask, 1, 0.008726646f, 200, balanced, 40, 0,
                                       std::numbers::pi, true);
  EXPECT_EQ(plain.size(), 40u);
  EXPECT_LE(balanced.size(), 20u);
  EXPECT_FALSE(balanced.empty());

  cv::Mat cross(200, 300, CV_8UC1, cv::Scalar(0));
  cv::line(cross, {0, 100}, {299, 100}, 255);
  cv::line(cross, {150, 0}, {150, 199}, 255);
  Hough both;
  ColorLineSegmentaton::findHoughLines(cross, 1, 0.008726646f, 150, both, 2, 0, std::numbers::pi,
                                       true);
  ASSERT_EQ(both.size(), 2u);
  EXPECT_NEAR(both[0][1], std::numbers::pi / 2, 0.01);  // the horizontal line in the first class
  EXPECT_NEAR(both[1][1], 0, 0.01);
}

TEST(HoughLines, SegmentsSupportTheLinesTheyLieOnWithinTheDistanceLimit) {
  // 600 x 400: the limit is 3 x 489 / sqrt(240000), about 2.994 pixels.
  const cv::Mat image(400, 600, CV_8UC3, cv::Scalar(0, 0, 0));
  const cv::Vec4f main(50, 100, 550, 100);
  const cv::Vec4f within(100, 102.9f, 160, 102.9f);
  const cv::Vec4f beyond(300, 103.1f, 360, 103.1f);
  std::vector<NormFormLine> lines;
  ColorLineSegmentaton::clusterHoughLineSements(image, {main, within, beyond}, lines, 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_FLOAT_EQ(lines.front().weight, 560);
  EXPECT_EQ(lines.front().segments, (std::vector<cv::Vec4f>{main, within}));
  EXPECT_NEAR(lines.front().footPoint.y, 100, 0.5);
}

TEST(HoughLines, EdgeMapLinesAreClippedToTheImageWithProfiles) {
  cv::Mat edges(100, 200, CV_8UC1, cv::Scalar(0));
  cv::line(edges, {0, 50}, {199, 50}, 255);
  std::vector<NormFormLine> lines;
  ColorLineSegmentaton::clusterHoughLineSements(edges, lines, 1.5f, 100, true, 5, false);
  ASSERT_FALSE(lines.empty());
  const NormFormLine& strongest = lines.front();
  EXPECT_FLOAT_EQ(strongest.weight, 200);
  ASSERT_EQ(strongest.segments.size(), 1u);
  EXPECT_NEAR(strongest.segments[0][0], 0, 0.01);  // the end nearer the origin first
  EXPECT_NEAR(strongest.segments[0][2], 200, 0.01);
  ASSERT_EQ(strongest.profile.size(), 101u);
  EXPECT_EQ(strongest.profile.front(), 0);
  EXPECT_TRUE(std::is_sorted(strongest.profile.begin(), strongest.profile.end()));
  EXPECT_NEAR(strongest.profile.back(), 200 / 4.0, 10);
  EXPECT_FLOAT_EQ(strongest.profileWidth, 3);
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_LE(lines[i].weight, lines[i - 1].weight);

  std::vector<float> hits;
  ColorLineSegmentaton::whitePixeDistributions2(edges, cv::Vec4f(10, 50, 60, 50), 0, hits, 0);
  EXPECT_EQ(hits.size(), 51u);
  EXPECT_EQ(hits.back(), 51);
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection::detail
