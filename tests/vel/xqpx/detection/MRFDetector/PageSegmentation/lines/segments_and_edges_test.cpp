#include <gtest/gtest.h>

#include <algorithm>

#include <opencv2/imgproc.hpp>

#include "tests/vel/xqpx/detection/MRFDetector/card_scene.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/color_line_segmentation.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

using Lines = ColorLineSegmentaton::SegmentLists;

cv::Mat workingCard() {
  cv::Mat image;
  cv::resize(testing::cardOnDesk().image, image, cv::Size(566, 424), 0, 0, cv::INTER_LINEAR);
  return image;
}

TEST(ColorLineSegmentation, FillsTheAskedListsLongestFirst) {
  const cv::Mat image = workingCard();
  const cv::Vec4f kept(1, 2, 3, 4);
  Lines serial = {{}, {}, {kept}};
  ColorLineSegmentaton::detectColorLineSegments(image, serial, 3, true, 0.05);
  EXPECT_EQ(serial[2], std::vector<cv::Vec4f>{kept});
  ASSERT_FALSE(serial[0].empty());
  for (const auto& list : {serial[0], serial[1]}) {
    EXPECT_TRUE(
        std::is_sorted(list.begin(), list.end(), [](const cv::Vec4f& a, const cv::Vec4f& b) {
          return ColorLineSegmentaton::segmentLength(a) > ColorLineSegmentaton::segmentLength(b);
        }));
  }
  // The wider tolerance grows fewer, longer regions.
  EXPECT_NE(serial[0], serial[1]);

  Lines parallel;
  ColorLineSegmentaton::parallelDetectColorLineSegments(image, parallel, 2, true, 0.05);
  ASSERT_EQ(parallel.size(), 2u);
  for (int i = 0; i < 2; ++i) {
    // Equal up to the order of equally long segments.
    auto a = serial[i];
    auto b = parallel[i];
    const auto byValue = [](const cv::Vec4f& x, const cv::Vec4f& y) {
      return std::lexicographical_compare(x.val, x.val + 4, y.val, y.val + 4);
    };
    std::sort(a.begin(), a.end(), byValue);
    std::sort(b.begin(), b.end(), byValue);
    EXPECT_EQ(a, b);
  }

  Lines one;
  ColorLineSegmentaton::detectColorLineSegments(image, one, 1, true, 0.05);
  EXPECT_EQ(one.size(), 1u);
  try {
    ColorLineSegmentaton::parallelDetectColorLineSegments(image, one, 1, true, 0.05);
    FAIL();
  } catch (const cv::Exception& error) {
    EXPECT_EQ(error.err, "numLineImage > 1");
  }
  EXPECT_THROW(ColorLineSegmentaton::detectColorLineSegments(image, one, 0, true, 0.05),
               cv::Exception);
}

TEST(ColorLineSegmentation, SortsEdgesIntoFourOrientations) {
  // Steps dark to bright: rightwards, leftwards, downwards, upwards.
  const struct {
    bool vertical;
    bool brightFirst;
    int bin;
  } cases[] = {{true, false, 3}, {true, true, 1}, {false, false, 0}, {false, true, 2}};
  for (const auto& [vertical, brightFirst, bin] : cases) {
    cv::Mat grey(40, 40, CV_8UC1, cv::Scalar(brightFirst ? 200 : 50));
    (vertical ? grey.colRange(20, 40) : grey.rowRange(20, 40)).setTo(brightFirst ? 50 : 200);
    std::vector<cv::Mat> maps;
    ColorLineSegmentaton::detectEdges(grey, maps, false, false);
    ASSERT_EQ(maps.size(), 4u);
    for (int other = 0; other < 4; ++other) {
      EXPECT_EQ(cv::countNonZero(maps[other]) > 0, other == bin) << bin << " " << other;
    }
    // Nothing within the border.
    cv::Mat inner = maps[bin].clone();
    inner(cv::Rect(4, 4, 33, 33)).setTo(0);
    EXPECT_EQ(cv::countNonZero(inner), 0);

    ColorLineSegmentaton::detectEdges(grey, maps, true, true);
    EXPECT_EQ(maps.size(), 1u);
  }
  std::vector<cv::Mat> maps;
  ColorLineSegmentaton::detectEdges(cv::Mat(30, 30, CV_8UC4, cv::Scalar(9, 9, 9, 0)), maps, true,
                                    false);
  for (const cv::Mat& map : maps) EXPECT_EQ(cv::countNonZero(map), 0);
}

}  // namespace
}  // namespace tavex::vel::xqpx::detection::detail
