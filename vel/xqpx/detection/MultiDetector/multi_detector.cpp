#include "vel/xqpx/detection/MultiDetector/multi_detector.h"

#include "vel/xqpx/detection/MultiDetector/multi_detector_detail.h"

namespace tavex::vel::xqpx::detection {

const std::wstring MultiDetector::DETECTOR_NAME = L"MultiDetector";

MultiDetector::MultiDetector() : m_detail(std::make_shared<detail::MultiDetectorDetail>()) {}

void MultiDetector::configure(const configuration::Configuration& configuration,
                              const std::wstring& prefix) {
  m_detail->configure(configuration, prefix);
}

void MultiDetector::reset() { m_detail->reset(); }

void MultiDetector::process(const QpxImage& image) { m_detail->process(image); }

QpxImage MultiDetector::getProcessedImage() const { return m_detail->getProcessedImage(); }

const Document& MultiDetector::getDocument() const { return m_detail->getDocument(); }

MultiDetectorConfig& MultiDetector::getConfiguration() { return m_detail->config().publicConfig; }

const MultiDetectorConfig& MultiDetector::getConfiguration() const {
  return m_detail->config().publicConfig;
}

}  // namespace tavex::vel::xqpx::detection
