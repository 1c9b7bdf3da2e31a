// The settings of the random-field page detector, read from a configuration under a prefix.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vel/configuration/configuration.h"

namespace tavex::vel::xqpx::detection {

namespace detail {

// How the colour models are seeded.
enum SamplingMode : int {
  kFrameAndSquare =
      0,            // A background frame along the border and a foreground square in the centre.
  kFrameOnly = 1,   // The foreground model learns the frame's inverted colours.
  kSquareOnly = 2,  // The background model learns the square's inverted colours.
};

struct RandomFieldsConfigurationDetail {
  // The kind of image, which decides what the shape of the foreground must satisfy.
  bool mobileImage = true;
  bool scannerImage = false;
  bool unknownImage = false;
  int iterCount = 8;                 // Relabelling iterations, or the sweep limit of ICM.
  int downScaleSize = 120000;        // Pixels of the working image.
  bool returnScaledImage = true;     // Images at the working size rather than the input's.
  bool cornerDetection = true;       // Fit the sides rather than take the rotated rectangle.
  int mode = 0;                      // 0: likelihood relabelling; any other: ICM with smoothing.
  double beta = 0.025;               // Smoothing weight of ICM.
  int backgroundMargin = 8;          // Pixels of the background seed frame.
  double foregroundSizeRatio = 0.2;  // Side of the foreground seed over the shorter image side.
  int numFgdGaussians = 2;
  int numBgdGaussians = 4;
  double energyThreshold = 0.05;  // ICM stops once its energy changes by no more.
  int numItersGaussian = 8;       // Pass limit of the mixtures' k-means start.
  double relativeAreaRatio1 = 1e-4;
  double relativeAreaRatio2 = 0.05;
  bool cropImage = false;
  bool useMultiCores = true;  // Evaluate the two models in two tasks.
  bool randomInit = false;    // Shuffle the k-means start.
  int samplingMode = kFrameAndSquare;
  // Expected short-over-long ratios of the document; {-1} for none once configured.
  std::vector<float> aspectRatios;
  double relativeAspectRatioError = 0.1;

  bool isMobileOnly() const { return mobileImage && !scannerImage && !unknownImage; }
};

}  // namespace detail

class RandomFieldsConfiguration {
 public:
  // The defaults. Switches OpenCV's OpenCL off for the whole process.
  RandomFieldsConfiguration();

  // Keys that are absent keep their values.
  void configure(const configuration::Configuration& configuration, const std::wstring& prefix);

  const detail::RandomFieldsConfigurationDetail& detail() const { return *m_detail; }
  // The detector itself narrows the models for the single-seed sampling modes.
  detail::RandomFieldsConfigurationDetail& detail() { return *m_detail; }

 private:
  std::shared_ptr<detail::RandomFieldsConfigurationDetail> m_detail;
};

}  // namespace tavex::vel::xqpx::detection
