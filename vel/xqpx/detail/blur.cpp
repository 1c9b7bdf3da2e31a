#include "vel/xqpx/detail/blur.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx::detail {
namespace {

constexpr int kTilesPerSide = 4;
constexpr int kBestTiles = 4;
constexpr int kBlockSide = Blur::kSide / Blur::kBlocksPerSide;
constexpr double kFeatureScale = 9440.0;

cv::Mat greyOf(const cv::Mat& image) {
  switch (image.channels()) {
    case 1:
      return image;
    case 3: {
      cv::Mat grey;
      cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
      return grey;
    }
    case 4: {
      cv::Mat grey;
      cv::cvtColor(image, grey, cv::COLOR_BGRA2GRAY);
      return grey;
    }
  }
  core::error(core::kErrorConfiguration, "Expected image with 1, 3, or 4 channels",
              "getBlurConfidence", __FILE__, __LINE__);
}

// |ln(m^2)| of every frequency's magnitude m, with m = 0 raised to the smallest normal float so
// that the logarithm stays finite (as 2 ln m, since the square of that float underflows).
cv::Mat logPower(const cv::Mat& spectrum) {
  cv::Mat power(spectrum.size(), CV_32FC1);
  for (int y = 0; y < spectrum.rows; ++y) {
    const cv::Vec2f* in = spectrum.ptr<cv::Vec2f>(y);
    float* out = power.ptr<float>(y);
    for (int x = 0; x < spectrum.cols; ++x) {
      const float magnitude =
          std::max(std::sqrt(in[x][0] * in[x][0] + in[x][1] * in[x][1]), FLT_MIN);
      out[x] = std::abs(2 * std::log(magnitude));
    }
  }
  return power;
}

}  // namespace

float Blur::getBlurConfidence(const cv::Mat& image) {
  if (image.empty()) {
    XQPX_ERROR(core::kErrorConfiguration, "src cv::Mat is empty");
  }
  const cv::Mat grey = greyOf(image);
  const int tileWidth = grey.cols / kTilesPerSide, tileHeight = grey.rows / kTilesPerSide;
  std::vector<float> tiles;
  for (int i = 0; i < kTilesPerSide; ++i) {
    for (int j = 0; j < kTilesPerSide; ++j) {
      tiles.push_back(computeConfidenceForImage(
          grey(cv::Rect(i * tileWidth, j * tileHeight, tileWidth, tileHeight))));
    }
  }
  std::partial_sort(tiles.begin(), tiles.begin() + kBestTiles, tiles.end(), std::greater<>());
  const float best = std::pow(tiles[0] * tiles[1] * tiles[2] * tiles[3], 0.25f);
  return std::max(best, computeConfidenceForImage(grey));
}

float Blur::computeConfidenceForImage(const cv::Mat& grey) {
  cv::Mat picture;
  cv::resize(grey, picture, cv::Size(kSide, kSide), 0, 0, cv::INTER_CUBIC);
  double lowest = 0, highest = 0;
  cv::minMaxLoc(picture, &lowest, &highest);
  // Nothing to rate: the stretch would leave no picture.
  if (lowest == highest) return 0;
  cv::normalize(picture, picture, 0, 255, cv::NORM_MINMAX);
  cv::Mat probability;
  convert(extractFeatures(picture), probability);
  return probability.at<float>(0, 0) * 100;
}

cv::Mat Blur::extractFeatures(const cv::Mat& picture) {
  cv::Mat real;
  picture.convertTo(real, CV_32F);
  cv::Mat spectrum;
  // The imaginary part is zero; the full complex spectrum, unscaled, zero frequency at (0, 0).
  cv::dft(real, spectrum, cv::DFT_COMPLEX_OUTPUT);
  const cv::Mat power = logPower(spectrum);
  cv::Mat features(1, kFeatures, CV_32FC1);
  for (int bx = 0; bx < kBlocksPerSide; ++bx) {
    for (int by = 0; by < kBlocksPerSide; ++by) {
      const cv::Rect block(bx * kBlockSide, by * kBlockSide, kBlockSide, kBlockSide);
      features.at<float>(0, bx * kBlocksPerSide + by) =
          static_cast<float>(cv::sum(power(block))[0] / kFeatureScale);
    }
  }
  return features;
}

void Blur::convert(const cv::Mat& features, cv::Mat& probability) {
  double z = 0;
  const float* values = features.ptr<float>(0);
  for (int k = 0; k < kFeatures; ++k) z += double{values[k]} * kBlurWeights[k];
  z += kBias;
  sigmoid(cv::Mat(1, 1, CV_32FC1, cv::Scalar(z)), probability);
}

void Blur::sigmoid(const cv::Mat& input, cv::Mat& output) {
  cv::Mat exponential;
  cv::exp(input * -1, exponential);
  cv::pow(exponential + 1, -1, output);
}

}  // namespace tavex::vel::xqpx::detail
