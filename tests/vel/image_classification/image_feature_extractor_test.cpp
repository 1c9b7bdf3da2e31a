/*
 * Checks how an image becomes a feature vector and how that vector is turned without going back to
 * the image. The extractor divides an image into the grid set by setReducedSize, which has to come
 * first, and writes one value per cell for one-bit images and three for colour images.
 * RotateFeatures then relies on the same grid to find the cells in a vector. The images are tiny,
 * so the expected numbers can be counted by hand.
 */
#include "vel/image_classification/image_feature_extractor.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>

#include "images.h"

namespace tavex::jnx::image_classification::native {
namespace {

using ::testing::ElementsAre;
using ::testing::ThrowsMessage;

TEST(ImageFeatureExtractorTest, BinaryCellsCountTheFirstByteUnderEachMaskByte) {
  ImageFeatureExtractor extractor;
  extractor.setReducedSize(1, 1);
  // A 16-pixel row: the cell's first byte F0 is counted under both of its mask bytes.
  alignas(4) unsigned char row[4] = {0xF0, 0x00, 0x00, 0x00};
  QpxImage image;
  ASSERT_EQ(image.fromBuffer(row, 16, 1, 4, 1, 1, 200, 200, false), 0);
  // F0 has four set bits. Counted twice they make 8 of the cell's 16 pixels, hence 0.5.
  EXPECT_THAT(extractor.extractDense(image), ElementsAre(0.5f));
  row[0] = 0x00;
  row[1] = 0xFF;
  EXPECT_EQ(extractor.extract(image).nnz(), 0u);
}

TEST(ImageFeatureExtractorTest, ColourCellsHoldChromaticityAndEqualisedGrey) {
  ImageFeatureExtractor extractor;
  extractor.setReducedSize(2, 2);
  // Neither 7 nor 5 divides by 2, yet the grid still yields its 2 * 2 * 3 = 12 values.
  const QpxImage grey = imageOf(cv::Mat(5, 7, CV_8UC3, cv::Scalar::all(90)));
  const std::vector<float> features = extractor.extractDense(grey);
  ASSERT_EQ(features.size(), 12u);
  for (std::size_t k = 0; k < 4; ++k) {
    EXPECT_FLOAT_EQ(features[3 * k], 1.0f / 3);
    EXPECT_FLOAT_EQ(features[3 * k + 1], 1.0f / 3);
    // With a single grey level, all pixels lie at or below it, so equalisation maps it to the
    // maximum.
    EXPECT_EQ(features[3 * k + 2], 1.0f);
  }
  // Black: no chromaticity, and every grey level is the only one there is.
  const FeatureVector black =
      extractor.extract(imageOf(cv::Mat(4, 4, CV_8UC4, cv::Scalar::all(0))));
  // Only the grey value of the four cells is stored, because extract leaves zeros out of the
  // sparse vector.
  EXPECT_EQ(black.nnz(), 4u);
  EXPECT_EQ(black(2), 1.0f);

  const std::vector<float> quarter = extractor.extractDense(imageOf(quarterPage(4)));
  // Index 2 is the grey value of the black first cell, 12 of 16 pixels or 191, and index 5 that of
  // the white cell beside it.
  EXPECT_FLOAT_EQ(quarter[2], 191.0f / 255);
  EXPECT_EQ(quarter[5], 1.0f);
  // Two of four pixels give 127.5, which is cut to 127 and not rounded up.
  EXPECT_EQ(extractor.Histogram_Equalization({0, 0, 255, 255}),
            (std::vector<std::uint8_t>{127, 127, 255, 255}));
}

TEST(ImageFeatureExtractorTest, ImagesSmallerThanTheGridAreRefused) {
  ImageFeatureExtractor extractor;
  extractor.setReducedSize(4, 3);
  // One size is a column too narrow for the 4 x 3 grid, the other a row too low.
  for (const cv::Size size : {cv::Size(3, 3), cv::Size(4, 2)}) {
    const QpxImage image = imageOf(cv::Mat(size, CV_8UC3, cv::Scalar::all(9)));
    EXPECT_THAT([&] { extractor.extract(image); }, ThrowsMessage<std::runtime_error>("too small"));
  }
  EXPECT_THAT([&] { extractor.setReducedSize(0, 5); },
              ThrowsMessage<std::runtime_error>("Illegal reduced size"));
  EXPECT_EQ(extractor.getReducedWidth(), 4u);
}

TEST(ImageFeatureExtractorTest, TurnsMoveWholeCells) {
  ImageFeatureExtractor extractor;
  extractor.setReducedSize(2, 2);
  std::vector<float> features(12);
  std::iota(features.begin(), features.end(), 1.0f);
  // A half turn reverses the order of the cells but keeps the three values inside a cell in their
  // order.
  EXPECT_THAT(extractor.RotateFeatures(features, 2),
              ElementsAre(10, 11, 12, 7, 8, 9, 4, 5, 6, 1, 2, 3));
  // A quarter turn counter-clockwise: the top-right cell comes to the top left.
  EXPECT_THAT(extractor.RotateFeatures(std::vector<float>{1, 2, 3, 4}, 1), ElementsAre(2, 4, 1, 3));
  std::vector<float> turned = features;
  for (int i = 0; i < 4; ++i) turned = extractor.RotateFeatures(turned, 1);
  EXPECT_EQ(turned, features);
  EXPECT_EQ(extractor.RotateFeatures(extractor.RotateFeatures(features, 1), 3), features);
  // Turn numbers do not wrap round: 4 yields zeros of the same length, not the unturned vector.
  EXPECT_EQ(extractor.RotateFeatures(features, 4), std::vector<float>(12, 0.0f));

  const FeatureVector sparse =
      extractor.RotateFeatures(extractor.extract(imageOf(quarterPage(4))), 3);
  // Before the turn only 6 values are nonzero: three for the white cell and one for each black
  // cell.
  EXPECT_EQ(sparse.nnz(), 12u);  // zeros included
  EXPECT_THAT([&] { extractor.RotateFeatures(std::vector<float>(5), 2); },
              ThrowsMessage<std::runtime_error>("Features do not fit the grid"));
  // A 3 x 2 grid would become 2 x 3 after a quarter turn, so that is refused even though 18 values
  // fit. A half turn keeps the shape and is allowed.
  extractor.setReducedSize(3, 2);
  EXPECT_THAT([&] { extractor.RotateFeatures(std::vector<float>(18), 1); },
              ThrowsMessage<std::runtime_error>("Features do not fit the grid"));
  EXPECT_EQ(extractor.RotateFeatures(std::vector<float>(18, 1.0f), 2).size(), 18u);
}

}  // namespace
}  // namespace tavex::jnx::image_classification::native
