// How sharp a photograph is, from 0 (blurred) to 100 (sharp): a logistic model over the frequency
// content of the picture, rated on the whole and on 16 tiles, of which the four best count.
#pragma once

#include <opencv2/core/mat.hpp>

namespace tavex::vel::xqpx::detail {

class Blur {
 public:
  Blur() = delete;

  // Takes 8 bits of 1, 3 (BGR) or 4 (BGRA) channels.
  static float getBlurConfidence(const cv::Mat& image);
  // Of one grey picture: 0 when it is flat.
  static float computeConfidenceForImage(const cv::Mat& grey);
  // One value per block of a 20 x 20 grid over the 400 x 400 picture's log power spectrum, block
  // columns outer: feature 20 bx + by.
  static cv::Mat extractFeatures(const cv::Mat& picture);
  // The model's probability that the picture is sharp, as a 1 x 1 float matrix.
  static void convert(const cv::Mat& features, cv::Mat& probability);
  static void sigmoid(const cv::Mat& input, cv::Mat& output);

  static constexpr int kSide = 400;  // of the rated picture, in pixels
  static constexpr int kBlocksPerSide = 20;
  static constexpr int kFeatures = kBlocksPerSide * kBlocksPerSide;
  static constexpr double kBias = 22.7203369140625;
};

// The model's weights, in the order of the features.
extern const float kBlurWeights[Blur::kFeatures];

}  // namespace tavex::vel::xqpx::detail
