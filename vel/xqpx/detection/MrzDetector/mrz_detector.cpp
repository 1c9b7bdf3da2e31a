#include "vel/xqpx/detection/MrzDetector/mrz_detector.h"

#include "vel/xqpx/detection/MrzDetector/mrz_detector_detail.h"

namespace tavex::vel::xqpx::detection {

const std::wstring MrzDetector::DETECTOR_NAME = L"MrzDetector";

MrzDetector::MrzDetector() : m_detail(std::make_shared<detail::MrzDetectorDetail>()) {}

MrzDetector::~MrzDetector() = default;

void MrzDetector::configure(const configuration::Configuration& configuration,
                            const std::wstring& prefix) {
  m_detail->configure(configuration, prefix);
}

void MrzDetector::reset() { m_detail->reset(); }

void MrzDetector::process(const QpxImage& image) { m_detail->process(image); }

QpxImage MrzDetector::getProcessedImage() const { return m_detail->getProcessedImage(); }

const Document& MrzDetector::getDocument() const { return m_detail->getDocument(); }

QpxImage MrzDetector::getDebugImage() const { return m_detail->getDebugImage(); }

MrzDetectorConfig& MrzDetector::getConfiguration() { return m_detail->config.detector; }

const MrzDetectorConfig& MrzDetector::getConfiguration() const { return m_detail->config.detector; }

}  // namespace tavex::vel::xqpx::detection
