#include "vel/xqpx/detail/blur.h"

#include <algorithm>
#include <array>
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

// The power m^2 of every frequency of a square picture of even side, from the transform of the
// real picture in OpenCV's packed form, which holds each conjugate pair once: the columns between
// the first and the last hold the complex values of the frequencies 1 to side / 2 - 1, and the
// first and last columns those of the frequencies 0 and side / 2, packed down the rows.
void powerSpectrum(const cv::Mat& real, cv::Mat& packed, cv::Mat& power) {
  cv::dft(real, packed);
  const int n = packed.rows, half = n / 2;
  power.create(n, n, CV_32FC1);
  for (int u = 0; u < n; ++u) {
    const float* row = packed.ptr<float>(u);
    float* out = power.ptr<float>(u);
    float* mirror = power.ptr<float>((n - u) % n);
    for (int v = 1; v < half; ++v) {
      const float re = row[2 * v - 1], im = row[2 * v];
      out[v] = mirror[n - v] = re * re + im * im;
    }
  }
  for (const auto& [packedColumn, v] : {std::pair{0, 0}, {n - 1, half}}) {
    const auto at = [&](int u) { return packed.at<float>(u, packedColumn); };
    power.at<float>(0, v) = at(0) * at(0);
    power.at<float>(half, v) = at(n - 1) * at(n - 1);
    for (int k = 1; k < half; ++k) {
      const float re = at(2 * k - 1), im = at(2 * k);
      power.at<float>(k, v) = power.at<float>(n - k, v) = re * re + im * im;
    }
  }
}

// |ln(m^2)| of every power, with a magnitude of 0 raised to the smallest normal float so that the
// logarithm stays finite; in double where a float would underflow.
void logPower(const cv::Mat& power, cv::Mat& logarithm) {
  static const float kLogOfZero = static_cast<float>(std::abs(2 * std::log(double{FLT_MIN})));
  cv::log(power, logarithm);
  for (int y = 0; y < power.rows; ++y) {
    const float* p = power.ptr<float>(y);
    float* out = logarithm.ptr<float>(y);
    for (int x = 0; x < power.cols; ++x) {
      out[x] = p[x] < FLT_MIN ? (p[x] == 0 ? kLogOfZero : float(std::abs(std::log(double{p[x]}))))
                              : std::abs(out[x]);
    }
  }
}

// The working matrices of a thread's ratings, kept so that every rating does not fault in a
// few megabytes afresh.
struct SpectrumBuffers {
  cv::Mat real, packed, power, logarithm;
};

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
  thread_local SpectrumBuffers buffers;
  picture.convertTo(buffers.real, CV_32F);
  // The picture is real: its spectrum, unscaled with the zero frequency at (0, 0), is that of the
  // complex picture with a zero imaginary part.
  powerSpectrum(buffers.real, buffers.packed, buffers.power);
  logPower(buffers.power, buffers.logarithm);
  const cv::Mat& power = buffers.logarithm;
  // The sums of the blocks, in one pass over the rows.
  std::array<double, kFeatures> sums{};
  for (int y = 0; y < kSide; ++y) {
    const float* row = power.ptr<float>(y);
    const int by = y / kBlockSide;
    for (int bx = 0; bx < kBlocksPerSide; ++bx) {
      float sum = 0;
      for (int x = bx * kBlockSide; x < (bx + 1) * kBlockSide; ++x) sum += row[x];
      sums[bx * kBlocksPerSide + by] += sum;
    }
  }
  cv::Mat features(1, kFeatures, CV_32FC1);
  for (int k = 0; k < kFeatures; ++k) {
    features.at<float>(0, k) = static_cast<float>(sums[k] / kFeatureScale);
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
