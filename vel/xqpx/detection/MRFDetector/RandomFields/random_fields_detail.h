// The work of the random-field page detector: the working image, the labelling and shape stages
// over it, and the crop of the document found.
#pragma once

#include <memory>
#include <opencv2/core.hpp>
#include <vector>

#include "vel/xqpx/detection/MRFDetector/RandomFields/document_shape.h"
#include "vel/xqpx/detection/MRFDetector/RandomFields/gaussians.h"
#include "vel/xqpx/detection/MRFDetector/RandomFields/random_fields_configuration.h"

namespace tavex::vel::xqpx::detection::detail {

class RandomFieldsDetail {
 public:
  // Default settings, and results that hold no document.
  RandomFieldsDetail();

  void configure(const configuration::Configuration& configuration, const std::wstring& prefix) {
    m_configuration.configure(configuration, prefix);
  }

  // `image` has three 8-bit channels (blue, green, red) or four (and alpha). An image without
  // pixels changes nothing.
  void process(const cv::Mat& image);
  // Keeps the perspective crop of the document out of `image`, when asked for and found.
  void cropImage(const cv::Mat& image);

  // The crop (when asked for; scaled to the working size unless the results are at the input's)
  // or else the foreground mask; the processed image; the working image in L*u*v*.
  std::vector<cv::Mat> getProcessedImage() const;
  double getScaledFactor() const { return m_scaleFactor; }

  const ShapeResults& results() const { return m_results; }
  int contourResult() const { return m_contourResult; }
  const RandomFieldsConfigurationDetail& settings() const { return m_configuration.detail(); }

 private:
  void keepImages(const cv::Mat& image, const cv::Mat& foreground);

  RandomFieldsConfiguration m_configuration;
  ShapeResults m_results;
  cv::Mat m_processedImage;
  cv::Mat m_mask;
  cv::Mat m_workingImage;
  cv::Mat m_croppedImage;    // Of the last process, if it found a document to crop.
  double m_scaleFactor = 1;  // Working size over input size.
  int m_contourResult = kNoContour;
  std::unique_ptr<const DensityTable> m_densityTable;
};

}  // namespace tavex::vel::xqpx::detection::detail
