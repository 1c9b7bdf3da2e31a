// The random-field page detector: separates a document from its background by colour and reports
// its four corners with confidences, and on request its perspective crop.
//
//   RandomFields fields;
//   fields.configure(configuration, prefix + L".RandomFields");
//   fields.process(frame);    // three or four 8-bit channels
//   fields.cropImage(frame);  // when ".CropImage" is set and a document was found
//   const cv::Mat page = fields.getProcessedImage()[0];
#pragma once

#include <memory>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "vel/configuration/configuration.h"

namespace tavex::vel::xqpx::detection {

namespace detail {
class RandomFieldsDetail;
}

class RandomFields {
 public:
  // Default settings; switches OpenCV's OpenCL off for the whole process.
  RandomFields();

  void configure(const configuration::Configuration& configuration, const std::wstring& prefix);
  // Updates the results below, unless the image has no pixels or no relabelling is configured.
  void process(const cv::Mat& image);
  void cropImage(const cv::Mat& image);
  // The crop (or, without cropping, the foreground mask), the processed image, the working image.
  std::vector<cv::Mat> getProcessedImage() const;
  // Working size over input size.
  double getScaledFactor() const;

  // Of the last process: input-image pixels, top-left, top-right, bottom-right, bottom-left; four
  // (0, 0) corners and zero confidences when no document was found.
  std::vector<cv::Point2f> corners;
  std::vector<float> edgeConfidences;  // The side from each corner to the next.
  // Against the contour's rectangle, the contour and the foreground; then 1 when the document
  // covers 10 to 90 percent of the image.
  std::vector<float> areaConfidences;
  float angleConfidence = 0;
  float aspectConfidence = 0;

 private:
  void copyResults();

  std::shared_ptr<detail::RandomFieldsDetail> m_detail;
};

}  // namespace tavex::vel::xqpx::detection
