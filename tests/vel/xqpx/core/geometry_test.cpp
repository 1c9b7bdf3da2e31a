#include "vel/xqpx/core/geometry.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>

#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx {
namespace {

using Points = std::vector<cv::Point2f>;

QpxImage twoByThree() {
  QpxImage image(3, 2, 1);
  image.detail().mat = (cv::Mat_<uint8_t>(2, 3) << 1, 2, 3, 4, 5, 6);
  return image;
}

cv::Mat rotated(int angle) {
  QpxImage target;
  rotate(twoByThree(), target, angle);
  return target.detail().mat;
}

TEST(Rotate, TurnsByQuarterTurnsOnly) {
  const cv::Mat counterClockwise = rotated(90);
  ASSERT_EQ(counterClockwise.size(), cv::Size(2, 3));
  // The first row is the source's last column, top to bottom.
  EXPECT_EQ(counterClockwise.at<uint8_t>(0, 0), 3);
  EXPECT_EQ(counterClockwise.at<uint8_t>(0, 1), 6);
  const cv::Mat clockwise = rotated(270);
  // The first row is the source's first column, bottom to top.
  EXPECT_EQ(clockwise.at<uint8_t>(0, 0), 4);
  EXPECT_EQ(clockwise.at<uint8_t>(0, 1), 1);
  EXPECT_EQ(rotated(180).at<uint8_t>(0, 0), 6);

  const QpxImage source = twoByThree();
  QpxImage target;
  rotate(source, target, 360);
  EXPECT_EQ(cv::countNonZero(target.detail().mat != source.detail().mat), 0);
  EXPECT_NE(target.detail().mat.data, source.detail().mat.data);

  for (int angle : {45, -90, 450}) {
    try {
      rotate(source, target, angle);
      ADD_FAILURE() << angle;
    } catch (const core::Exception& raised) {
      EXPECT_EQ(raised.code, core::kErrorConfiguration);
      EXPECT_EQ(raised.description, "Rotation for non-90 degree angles not defined yet");
    }
  }
}

TEST(OrderPoints, PutsTheTopLeftFirstFromAnyOrder) {
  const Points shapes[] = {{{10, 10}, {110, 12}, {108, 80}, {12, 78}},
                           {{0, 0}, {10, 0}, {10, 5}, {0, 5}}};
  for (const Points& shape : shapes) {
    std::array order{0, 1, 2, 3};
    do {
      Points points{shape[order[0]], shape[order[1]], shape[order[2]], shape[order[3]]};
      orderPoints(points);
      EXPECT_EQ(points, shape);
    } while (std::next_permutation(order.begin(), order.end()));
  }
}

TEST(LineIntersection, CrossesOrReportsParallelLines) {
  cv::Point2f crossing(-1, -1);
  EXPECT_FALSE(lineIntersection({0, 0}, {10, 0}, {0, 5}, {10, 5}, crossing));
  EXPECT_EQ(crossing, cv::Point2f(-1, -1));
  ASSERT_TRUE(lineIntersection({0, 0}, {10, 0}, {5, -5}, {5, 5}, crossing));
  EXPECT_EQ(crossing, cv::Point2f(5, 0));
}

TEST(CropToRectangle, KeepsAtLeastAHundredPixelsAndRoundsHalfToEven) {
  const cv::Mat image(400, 400, CV_8UC3, cv::Scalar(1, 2, 3));
  EXPECT_EQ(cropToRectangle(image, {{10, 10}, {50, 10}, {50, 40}, {10, 40}}).size(),
            cv::Size(100, 100));
  const cv::Mat crop = cropToRectangle(image, {{10, 10}, {310, 10}, {310.5f, 160}, {9.5f, 160}});
  EXPECT_EQ(crop.cols, 300);
  EXPECT_EQ(crop.type(), image.type());
  EXPECT_EQ(crop.at<cv::Vec3b>(50, 150), cv::Vec3b(1, 2, 3));
}

}  // namespace
}  // namespace tavex::vel::xqpx
