/*
 * Checks how an image is filled from matrices, packed bits, raw buffers and files, and how it
 * comes back as a matrix. The fixture starts the engine before each test and compares size, type
 * and every pixel. Much of it turns on ownership: an image may borrow its caller's pixels or hold
 * a copy, and must look the same either way.
 */
#include "jnx/qpxwrapper/qpx_image.h"

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "jnx/qpxwrapper/qpx.h"
#include "jnx/utilities/io.h"
#include "tests/support/temp_folder.h"

namespace tavex::jnx::qpxwrapper::native {
namespace {

using utilities::Io;

cv::Mat noise(int width, int height, int channels) {
  cv::Mat mat(height, width, CV_8UC(channels));
  // The fixed seed gives the same bytes on every run. The upper bound is exclusive, so values run
  // from 0 to 255.
  cv::RNG(1).fill(mat, cv::RNG::UNIFORM, 0, 256);
  return mat;
}

class QpxImageTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_GE(Qpx::initialize(), 0); }

  cv::Mat pixels() const {
    cv::Mat mat;
    // A fatal assertion cannot be used in a method that returns a value, so a failure is recorded
    // and the matrix is returned anyway.
    EXPECT_EQ(image.toMat(mat, false), 0);
    return mat;
  }

  bool holds(const cv::Mat& expected) const {
    const cv::Mat mat = pixels();
    // Size and type are compared first, because cv::norm throws when they differ.
    return mat.size() == expected.size() && mat.type() == expected.type() &&
           cv::norm(mat, expected, cv::NORM_INF) == 0;
  }

  QpxImage image;
};

TEST_F(QpxImageTest, BorrowsOnlyMatricesWhoseLayoutSuitsTheEngine) {
  // Rows of 8, 24 and 28 bytes are multiples of four and can be borrowed, while 7 x 3 = 21 is not.
  // The last matrix is a window using 24 bytes of each 48-byte row; it is copied although its
  // stride is a multiple of four.
  const std::pair<cv::Mat, bool> cases[] = {
      {noise(8, 5, 1), true},
      {noise(8, 5, 3), true},
      {noise(7, 5, 4), true},
      {noise(7, 5, 3), false},
      {noise(16, 9, 3)(cv::Rect(3, 2, 8, 5)), false},
  };
  for (const auto& [mat, borrowed] : cases) {
    for (bool copy : {false, true}) {
      ASSERT_EQ(image.fromMat(mat, copy, false, 200), 0);
      // Equal pointers mean that the pixels were borrowed. Asking for a copy rules that out even
      // when the layout would suit.
      EXPECT_EQ(image.Image()->pixels == mat.data, borrowed && !copy);
      EXPECT_EQ(image.Image()->stride % 4, 0);
      EXPECT_EQ(image.getDPI(), 200);
      EXPECT_TRUE(holds(mat));
    }
  }
  EXPECT_EQ(image.fromMat(noise(8, 5, 3), false, true, 200), VEQPX_IP_BAD_CHANNEL_ERROR);
  EXPECT_EQ(image.fromMat(cv::Mat(4, 4, CV_32F), false, false, 200), VEQPX_IP_IMAGE_PARAM_ERROR);
  // An empty matrix is refused too, and after these failures the image is empty rather than still
  // holding the last good matrix.
  EXPECT_LT(image.fromMat({}, false, false, 200), 0);
  EXPECT_TRUE(pixels().empty());
}

TEST_F(QpxImageTest, CanBeRefilledFromItsOwnPixels) {
  const cv::Mat mat = noise(9, 6, 3);
  const cv::Rect part(1, 1, 5, 4);
  image.fromMat(mat, true, false, 100);
  // The source comes from the image itself. If it still points into the image's memory, the old
  // pixels must outlive the copying.
  ASSERT_EQ(image.fromMat(pixels()(part), true, false, 100), 0);
  EXPECT_TRUE(holds(mat(part)));
}

TEST_F(QpxImageTest, PacksAndUnpacksBits) {
  const cv::Mat mat =
      (cv::Mat_<uint8_t>(2, 9) << 1, 0, 0, 0, 0, 0, 0, 9, 255, 0, 7, 0, 0, 0, 0, 0, 0, 0);
  ASSERT_EQ(image.fromMat(mat, false, true, 300), 0);
  EXPECT_EQ(image.getDPI(), 300);
  // The comparison gives 255 wherever mat is not zero, which is how a set bit reads back.
  EXPECT_TRUE(holds(mat != 0));

  unsigned char* bytes = nullptr;
  ASSERT_EQ(image.toBinaryBuffer(&bytes, true), 0);
  std::vector<uint8_t> packed(bytes, bytes + image.getBinaryBufferSize());
  // The buffer belongs to the caller and is released with free.
  std::free(bytes);
  // Any non-zero value sets a bit, the leftmost pixel in the highest one. Row one has columns 0, 7
  // and 8 set, giving 0x81 0x80; row two has column 1, giving 0x40. Both are padded to four bytes.
  EXPECT_EQ(packed, (std::vector<uint8_t>{0x81, 0x80, 0, 0, 0x40, 0, 0, 0}));

  ASSERT_EQ(image.fromBinaryBuffer(packed.data(), 9, 2, 4, 200, 200, false), 0);
  EXPECT_TRUE(holds(mat != 0));
  uint8_t tight[] = {0x81, 0x80, 0x40, 0};
  // Nine pixels fit in two bytes, but a stride of 2 is accepted only when the last argument is
  // true.
  EXPECT_EQ(image.fromBinaryBuffer(tight, 9, 2, 2, 240, 240, false), -1);
  ASSERT_EQ(image.fromBinaryBuffer(tight, 9, 2, 2, 240, 240, true), 0);
  EXPECT_EQ(image.getDPI(), 240);
  EXPECT_TRUE(holds(mat != 0));
}

TEST_F(QpxImageTest, MemoryHasOneOwnerAtATime) {
  cv::Mat mat = noise(8, 4, 1);
  const cv::Mat original = mat.clone();
  ASSERT_EQ(image.fromBuffer(mat.data, 8, 4, 8, 8, 1, 100, 100, true), 0);
  // Clearing the source shows that the image holds its own copy.
  mat = 0;
  // The temporary dies at the end of this statement and must not free the pixels it was given.
  QpxImage().fromEqpxImage(image.Image());
  EXPECT_TRUE(holds(original));

  image.fromMat(original, true, false, 100);
  // This copy of the struct takes over the pixels. Once the image has abandoned them, its release
  // must leave them alone, so they can still be read and are freed once, below.
  eqpx_image_type taken = *image.Image();
  image.AbandonEqpxMemory();
  image.release();
  EXPECT_EQ(taken.rows[3][7], original.at<uint8_t>(3, 7));
  EQPX_ReleaseImage(&taken);
}

TEST_F(QpxImageTest, FilesTakeTheTypeOfTheirExtensionAndComeBackOpaque) {
  const test_support::TempFolder folder;
  // The last extension decides, whatever its case, so "a.b.Tif" becomes a TIFF. An unknown
  // extension, or a name without a dot, gives a JPEG, which starts with FF D8.
  const std::pair<std::string, std::string> cases[] = {{"į.PNG", "\x89PNG"},
                                                       {"a.b.Tif", "II"},
                                                       {"x.bmp", "BM"},
                                                       {"x.pnm", "\xFF\xD8"},
                                                       {"png", "\xFF\xD8"}};
  for (const auto& [name, signature] : cases) {
    const std::wstring path = Io::fromUTF8(folder.file(name));
    image.fromMat(noise(33, 30, 3), true, false, 200);
    ASSERT_EQ(image.toFile(path, 100), 0) << name;
    EXPECT_TRUE(Io::readWholeTextFile(folder.file(name)).starts_with(signature)) << name;
    ASSERT_EQ(image.fromFile(path), 0) << name;
    // A mean of 255 in the fourth channel needs full alpha in every pixel. A matrix of three
    // channels would give 0 here.
    EXPECT_EQ(cv::mean(pixels())[3], 255) << name;
  }
  for (int quality : {0, 101})
    EXPECT_THROW(image.toFile(folder.file("x"), quality), std::runtime_error);

  unsigned char* encoded = nullptr;
  // Set far above what this small picture needs, so a lower value afterwards shows that the call
  // stored the real length.
  int size = 100000;
  EXPECT_EQ(image.toFileBuffer(&encoded, &size, "png"), 0);
  EXPECT_EQ(encoded[1], 'P');
  EXPECT_LT(size, 100000);
  std::free(encoded);

  // A failed read also clears the picture that was loaded before.
  EXPECT_EQ(image.fromFile(folder.file("missing")), VEQPX_IP_FILE_READ_ERROR);
  EXPECT_EQ(image.getWidth(), 0);
}

}  // namespace
}  // namespace tavex::jnx::qpxwrapper::native
