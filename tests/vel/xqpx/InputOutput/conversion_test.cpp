#include "vel/xqpx/InputOutput/conversion.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "jnx/qpxwrapper/forwarders.h"
#include "vel/xqpx/InputOutput/conversion_eqpx.h"
#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx {
namespace {

TEST(ConvertFromBuffer, TakesOnlyTheKnownDepthsAndChannels) {
  const uint8_t pixels[12] = {};
  try {
    convertFromBuffer(pixels, 2, 2, 6, 8, 3, true);
    ADD_FAILURE();
  } catch (const core::Exception& raised) {
    EXPECT_EQ(raised.code, core::kErrorAssertion);
    EXPECT_EQ(raised.description,
              "(bitDepth==1 && channels == 1) || (bitDepth == 8 && channels == 1) || (bitDepth == "
              "24 && (channels==3 || channels==4))");
  }
}

TEST(ConvertFromBuffer, SharesOrCopiesTheCallersRows) {
  uint8_t pixels[2 * 8] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
  const QpxImage shared = convertFromBuffer(pixels, 2, 2, 8, 24, 3, false);
  const QpxImage copied = convertFromBuffer(pixels, 2, 2, 8, 24, 3, true);
  pixels[8] = 70;
  EXPECT_EQ(shared.detail().mat.at<cv::Vec3b>(1, 0)[0], 70);
  EXPECT_EQ(copied.detail().mat.at<cv::Vec3b>(1, 0), cv::Vec3b(7, 8, 9));
}

TEST(ConvertFromBuffer, UnpacksBitsMostSignificantFirst) {
  uint8_t row[1] = {0b10100000};
  const QpxImage image = convertFromBuffer(row, 3, 1, 1, 1, 1, false);
  row[0] = 0;  // the image owns its pixels
  const cv::Mat& row0 = image.detail().mat;
  EXPECT_EQ(row0.at<uint8_t>(0, 0), 255);
  EXPECT_EQ(row0.at<uint8_t>(0, 1), 0);
  EXPECT_EQ(row0.at<uint8_t>(0, 2), 255);
}

TEST(ConvertFromNv21, ConvertsAFrameAndRefusesAShortOneBeforeAllocating) {
  // A 2 x 2 frame: four luma bytes, then one V and one U for the block.
  const uint8_t frame[6] = {200, 200, 200, 200, 128, 128};
  const QpxImage image = convertFromNv21(frame, 2, 2);
  // Luma of video range: 16 is black, 235 white.
  EXPECT_EQ(image.detail().mat.at<cv::Vec3b>(1, 1), cv::Vec3b(214, 214, 214));

  // Allocating the claimed picture first would ask for exabytes.
  const int vast = 1 << 30;
  EXPECT_THROW(convertFromNv21(frame, vast, vast), std::runtime_error);
  EXPECT_THROW(convertFromNv21(std::span(frame, 5), 2, 2), std::runtime_error);
  EXPECT_THROW(convertFromNv21(frame, -2, 2), core::Exception);
}

TEST(ConvertMatrices, ShareUnlessCopied) {
  cv::Mat matrix(2, 2, CV_8UC1, cv::Scalar(5));
  EXPECT_EQ(convertFromMat(matrix, false).detail().mat.data, matrix.data);
  const QpxImage copy = convertFromMat(matrix, true);
  EXPECT_NE(copy.detail().mat.data, matrix.data);
  EXPECT_EQ(copy.xDpi(), 0);
  EXPECT_EQ(convertToMat(copy, false).data, copy.detail().mat.data);
  EXPECT_NE(convertToMat(copy, true).data, copy.detail().mat.data);
}

TEST(ConvertEqpx, GoesThroughTheEnginesRecordAndBack) {
  QpxImage image(9, 4, 3);
  image.detail().mat.setTo(cv::Scalar(1, 2, 3));
  image.xDpi(200);
  eqpx_image_type record{};
  convertToEqpxImage(image, &record, false);
  ASSERT_EQ(record.width, 9);
  QpxImage back;
  convertFromEqpxImage(&record, back, true);
  EXPECT_EQ(back.yDpi(), 200);
  EXPECT_EQ(back.detail().mat.at<cv::Vec3b>(3, 8), cv::Vec3b(1, 2, 3));
  jnx::qpxwrapper::native::Wrap_EQPX_ReleaseImage(&record);

  QpxImage binary(9, 4, 1);
  binary.detail().mat.setTo(0);
  binary.detail().mat.at<uint8_t>(0, 0) = 255;
  convertToEqpxImage(binary, &record, true);
  EXPECT_EQ(record.bits, 1);
  convertFromEqpxImage(&record, back, false);
  EXPECT_EQ(back.detail().mat.at<uint8_t>(0, 0), 255);
  EXPECT_EQ(back.detail().mat.at<uint8_t>(0, 1), 0);
  jnx::qpxwrapper::native::Wrap_EQPX_ReleaseImage(&record);

  EXPECT_THROW(convertFromEqpxImage(&record), core::Exception);
}

}  // namespace
}  // namespace tavex::vel::xqpx
