#include "vel/xqpx/detection/ExampleDetector/example_detector.h"

#include "vel/xqpx/detection/ExampleDetector/example_detector_detail.h"

namespace tavex::vel::xqpx::detection {

const std::wstring ExampleDetector::DETECTOR_NAME = L"ExampleDetector";

void ExampleDetectorConfig::configure(const configuration::Configuration& configuration,
                                      const std::wstring& prefix) {
  configuration.tryGetIntValue(prefix + L".ScaleToWH", scaleToWH);
}

ExampleDetector::ExampleDetector() : m_detail(std::make_shared<detail::ExampleDetectorDetail>()) {}

void ExampleDetector::configure(const configuration::Configuration& configuration,
                                const std::wstring& prefix) {
  m_detail->configure(configuration, prefix);
}

void ExampleDetector::reset() { m_detail->reset(); }

void ExampleDetector::process(const QpxImage& image) { m_detail->process(image); }

QpxImage ExampleDetector::getProcessedImage() const { return m_detail->getProcessedImage(); }

const Document& ExampleDetector::getDocument() const { return m_detail->getDocument(); }

ExampleDetectorConfig& ExampleDetector::getConfiguration() {
  return m_detail->config().publicConfig;
}

const ExampleDetectorConfig& ExampleDetector::getConfiguration() const {
  return m_detail->config().publicConfig;
}

}  // namespace tavex::vel::xqpx::detection
