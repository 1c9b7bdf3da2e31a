/*
 * Forwards the detector's calls to a shared implementation object and mirrors its results into
 * public fields. The fields are refreshed on construction and after process returns, so an
 * exception from process leaves the earlier values in place. Copies of the object share one
 * implementation but hold their own result fields.
 */
#include "vel/xqpx/detection/MRFDetector/RandomFields/random_fields.h"

#include "vel/xqpx/detection/MRFDetector/RandomFields/random_fields_detail.h"

namespace tavex::vel::xqpx::detection {

RandomFields::RandomFields() : m_detail(std::make_shared<detail::RandomFieldsDetail>()) {
  copyResults();
}

void RandomFields::configure(const configuration::Configuration& configuration,
                             const std::wstring& prefix) {
  m_detail->configure(configuration, prefix);
}

void RandomFields::process(const cv::Mat& image) {
  m_detail->process(image);
  copyResults();
}

void RandomFields::cropImage(const cv::Mat& image) { m_detail->cropImage(image); }

std::vector<cv::Mat> RandomFields::getProcessedImage() const {
  return m_detail->getProcessedImage();
}

double RandomFields::getScaledFactor() const { return m_detail->getScaledFactor(); }

// Copies by value, so a caller's changes to the public fields do not reach the implementation.
void RandomFields::copyResults() {
  const detail::ShapeResults& results = m_detail->results();
  corners = results.corners;
  edgeConfidences = results.edgeConfidences;
  areaConfidences = results.areaConfidences;
  angleConfidence = results.angleConfidence;
  aspectConfidence = results.aspectConfidence;
}

}  // namespace tavex::vel::xqpx::detection
