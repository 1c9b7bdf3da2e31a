/*
 * Checks the conversions from RGBA and RGB565 bitmap buffers to BGRA matrices, and from matrices
 * back to RGBA. The value 9 marks bytes that must not be used as picture data or must not be
 * overwritten.
 */
#include "natives/support/bitmap_frames.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tavex::natives {
namespace {

TEST(BitmapFrames, ConvertPaddedRowsToBgra) {
  cv::Mat frame(2, 1, CV_8UC4);

  // A stride of 8 bytes covers one pixel and four bytes of filler.
  const uint8_t rgba[] = {10, 20, 30, 40, 9, 9, 9, 9, 50, 60, 70, 80, 9, 9, 9, 9};
  EXPECT_EQ(RGBA_Bitmap_TO_BGRA_cvMat(frame, rgba, 8), 2);
  EXPECT_EQ(frame.at<cv::Vec4b>(0), cv::Vec4b(30, 20, 10, 40));
  EXPECT_EQ(frame.at<cv::Vec4b>(1), cv::Vec4b(70, 60, 50, 80));

  // The stride counts bytes, not units: 4 covers one 16-bit pixel and one filler unit.
  const uint16_t rgb565[] = {0xFFFF, 9, 16 << 11 | 32 << 5 | 1, 9};
  EXPECT_EQ(RGB565_Bitmap_TO_BGRA_cvMat(frame, rgb565, 4), 2);
  EXPECT_EQ(frame.at<cv::Vec4b>(0), cv::Vec4b(255, 255, 255, 255));
  // Blue 1 of 31, green 32 of 63 and red 16 of 31 are widened to 8, 129 and 132. The format has no
  // alpha, so it is set to 255.
  EXPECT_EQ(frame.at<cv::Vec4b>(1), cv::Vec4b(8, 129, 132, 255));
}

TEST(BitmapFrames, WriteGreyColourAndAlphaMatricesByTheirChannels) {
  // Grey is repeated in three channels, and only a four-channel matrix brings its own alpha. Two
  // channels or an empty matrix leave the target untouched.
  const std::pair<cv::Mat, cv::Vec4b> cases[] = {
      {cv::Mat(1, 1, CV_8UC1, cv::Scalar(7)), {7, 7, 7, 255}},
      {cv::Mat(1, 1, CV_8UC3, cv::Scalar(1, 2, 3)), {3, 2, 1, 255}},
      {cv::Mat(1, 1, CV_8UC4, cv::Scalar(1, 2, 3, 128)), {3, 2, 1, 128}},
      {cv::Mat(1, 1, CV_8UC2, cv::Scalar(1, 2)), {9, 9, 9, 9}},
      {cv::Mat(), {9, 9, 9, 9}}};
  for (const auto& [frame, expected] : cases) {
    cv::Vec4b pixel = cv::Vec4b::all(9);
    BGRA_cvMat_TO_RGBA_Bitmap(frame, pixel.val, 4);
    EXPECT_EQ(pixel, expected) << frame.channels();
  }
}

}  // namespace
}  // namespace tavex::natives
