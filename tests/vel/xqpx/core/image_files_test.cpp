#include "vel/xqpx/core/image_files.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace tavex::vel::xqpx {
namespace {

class ImageFiles : public testing::Test {
 protected:
  std::string pathOf(const std::string& name) const { return m_folder.file(name); }

  const test_support::TempFolder m_folder;
};

QpxImage binaryPicture() {
  QpxImage image(16, 8, 1);
  cv::Mat& mat = image.detail().mat;
  mat.setTo(0);
  mat(cv::Rect(0, 0, 8, 8)).setTo(200);
  mat.at<uint8_t>(0, 9) = 100;  // not above the threshold
  image.detail().binary = true;
  image.xDpi(300);
  return image;
}

TEST_F(ImageFiles, WritesABinaryImageAsOneBitOnlyToTiff) {
  const QpxImage image = binaryPicture();
  ASSERT_TRUE(saveToFile(image, pathOf("X.TIFF")));
  const std::string pngPath = pathOf("X.png");
  ASSERT_TRUE(saveToFile(image, std::wstring(pngPath.begin(), pngPath.end())));
  EXPECT_EQ(image.detail().mat.at<uint8_t>(0, 0), 200);

  const QpxImage tiff = loadFromFile(pathOf("X.TIFF"));
  EXPECT_TRUE(tiff.detail().binary);
  EXPECT_EQ(tiff.detail().mat.at<uint8_t>(0, 0), 255);
  EXPECT_EQ(tiff.detail().mat.at<uint8_t>(0, 9), 0);
  const QpxImage png = loadFromFile(pathOf("X.png"));
  EXPECT_FALSE(png.detail().binary);
  EXPECT_EQ(png.detail().mat.at<uint8_t>(0, 0), 200);
  EXPECT_EQ(png.detail().mat.at<uint8_t>(0, 9), 100);
}

TEST_F(ImageFiles, KeepsTheResolutionOfAColourFile) {
  QpxImage image(20, 10, 3);
  image.detail().mat.setTo(cv::Scalar(10, 20, 30));
  image.xDpi(240);
  ASSERT_TRUE(saveToFile(image, pathOf("colour.bmp")));
  const QpxImage loaded = loadFromFile(pathOf("colour.bmp"));
  EXPECT_EQ(loaded.xDpi(), 240);
  EXPECT_EQ(loaded.yDpi(), 240);
  ASSERT_GE(loaded.channels(), 3) << loaded.channels();
  const cv::Mat& pixels = loaded.detail().mat;
  EXPECT_EQ(pixels.ptr<uint8_t>(5)[5 * pixels.channels() + 2], 30) << pixels.channels();
}

TEST_F(ImageFiles, AMissingFileGivesAnEmptyImage) {
  const QpxImage loaded = loadFromFile(pathOf("missing.png"));
  EXPECT_EQ(loaded.width(), 0);
  EXPECT_EQ(loaded.xDpi(), 0);
  EXPECT_FALSE(loaded.detail().binary);
  EXPECT_FALSE(saveToFile(QpxImage(4, 4, 1), pathOf("no/such/folder.png")));
}

}  // namespace
}  // namespace tavex::vel::xqpx
