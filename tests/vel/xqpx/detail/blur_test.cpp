#include "vel/xqpx/detail/blur.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "tests/support/documents.h"
#include "tests/support/scenes.h"
#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx::detail {
namespace {

namespace ts = test_support;

// Pictures that the model was not fitted on: other seeds, sizes and faces.
std::vector<cv::Mat> unseenPictures() {
  ts::TextStyle style;
  style.face = ts::Face::kSans;
  style.size = 34;
  std::vector<cv::Mat> pictures = {
      ts::render_prose_page({1240, 1754}, style, 250, 90001),
      ts::lay_on_desk(ts::render_card(300), 7, 80, {70, 2, 90002}).image};
  const ts::Corners corners = {cv::Point2f(210, 140), cv::Point2f(1080, 170), cv::Point2f(180, 830),
                               cv::Point2f(1110, 800)};
  pictures.push_back(ts::photograph(ts::render_mrz_document(ts::kIdCardZone, 280), {1280, 960},
                                    corners, {90, 2, 3})
                         .image);
  for (cv::Mat& picture : pictures) ts::add_noise(picture, 2, 90003);
  return pictures;
}

TEST(Blur, RatesSharpPicturesHighAndBlurredOnesLow) {
  for (const cv::Mat& picture : unseenPictures()) {
    EXPECT_GT(Blur::getBlurConfidence(picture), 70);
    cv::Mat blurred;
    cv::GaussianBlur(picture, blurred, {0, 0}, 6);
    ts::add_noise(blurred, 2, 90004);
    EXPECT_LT(Blur::getBlurConfidence(blurred), 30);
  }
}

TEST(Blur, RatesFlatPicturesAndMarginsFinitely) {
  EXPECT_EQ(Blur::computeConfidenceForImage(cv::Mat(50, 50, CV_8UC1, cv::Scalar(200))), 0);
  // A page whose margin tiles are perfectly flat.
  const cv::Mat page = ts::render_prose_page({800, 1000}, {}, 255, 90005);
  const float rating = Blur::getBlurConfidence(page);
  EXPECT_TRUE(std::isfinite(rating));
  EXPECT_GE(rating, 0);
  EXPECT_LE(rating, 100);
}

TEST(Blur, RatesTilesAndTheWholeAndKeepsTheBetter) {
  cv::Mat picture = ts::to_gray(unseenPictures()[0])(cv::Rect(100, 100, 403, 403)).clone();
  float best = 0;
  std::vector<float> tiles;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      tiles.push_back(
          Blur::computeConfidenceForImage(picture(cv::Rect(i * 100, j * 100, 100, 100))));
    }
  }
  std::sort(tiles.rbegin(), tiles.rend());
  best = std::pow(tiles[0] * tiles[1] * tiles[2] * tiles[3], 0.25f);
  EXPECT_EQ(Blur::getBlurConfidence(picture),
            std::max(best, Blur::computeConfidenceForImage(picture)));
  // The remainder of three rows and columns belongs to no tile.
  picture(cv::Rect(400, 0, 3, 403)).setTo(0);
  picture(cv::Rect(0, 400, 403, 3)).setTo(0);
  EXPECT_EQ(Blur::getBlurConfidence(picture),
            std::max(best, Blur::computeConfidenceForImage(picture)));
}

TEST(Blur, IsTheSameForAPictureTurnedHalfway) {
  const cv::Mat picture = ts::to_gray(unseenPictures()[1])(cv::Rect(0, 0, 800, 600)).clone();
  cv::Mat turned;
  cv::rotate(picture, turned, cv::ROTATE_180);
  EXPECT_NEAR(Blur::getBlurConfidence(picture), Blur::getBlurConfidence(turned), 0.5);
}

TEST(Blur, RejectsEmptyAndTwoChannelImages) {
  for (const auto& [image, text] :
       {std::pair{cv::Mat(), "src cv::Mat is empty"},
        {cv::Mat(8, 8, CV_8UC2), "Expected image with 1, 3, or 4 channels"}}) {
    try {
      Blur::getBlurConfidence(image);
      ADD_FAILURE() << text;
    } catch (const core::Exception& raised) {
      EXPECT_EQ(raised.code, core::kErrorConfiguration);
      EXPECT_EQ(raised.description, text);
    }
  }
}

TEST(Blur, AppliesTheLogisticToEachElement) {
  cv::Mat output;
  Blur::sigmoid((cv::Mat_<float>(1, 3) << 0, 2, -2), output);
  EXPECT_FLOAT_EQ(output.at<float>(0, 0), 0.5f);
  EXPECT_NEAR(output.at<float>(0, 1), 1 / (1 + std::exp(-2.0)), 1e-6);
  EXPECT_NEAR(output.at<float>(0, 1) + output.at<float>(0, 2), 1, 1e-6);
}

}  // namespace
}  // namespace tavex::vel::xqpx::detail

namespace tavex::vel::xqpx::detail {
namespace {

// The features from the full complex transform, as the model defines them.
cv::Mat featuresOfComplexTransform(const cv::Mat& picture) {
  cv::Mat planes[] = {cv::Mat_<float>(picture), cv::Mat::zeros(picture.size(), CV_32F)};
  cv::Mat complex, spectrum;
  cv::merge(planes, 2, complex);
  cv::dft(complex, spectrum);
  cv::Mat features(1, Blur::kFeatures, CV_32F, cv::Scalar(0));
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 400; ++x) {
      const cv::Vec2f value = spectrum.at<cv::Vec2f>(y, x);
      const double magnitude = std::max(double{std::hypot(value[0], value[1])}, double{FLT_MIN});
      features.at<float>(0, x / 20 * 20 + y / 20) +=
          static_cast<float>(std::abs(std::log(magnitude * magnitude)) / 9440.0);
    }
  }
  return features;
}

TEST(Blur, TakesTheFeaturesOfTheWholeSpectrum) {
  cv::Mat picture(400, 400, CV_8UC1);
  cv::randu(picture, 0, 256);
  cv::GaussianBlur(picture, picture, {0, 0}, 1.5);
  picture.at<uint8_t>(0, 0) = 0;
  const cv::Mat fast = Blur::extractFeatures(picture), full = featuresOfComplexTransform(picture);
  for (int k = 0; k < Blur::kFeatures; ++k) {
    EXPECT_NEAR(fast.at<float>(0, k), full.at<float>(0, k), 1e-4) << k;
  }
}

}  // namespace
}  // namespace tavex::vel::xqpx::detail
