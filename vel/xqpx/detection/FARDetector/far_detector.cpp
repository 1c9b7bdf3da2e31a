#include "vel/xqpx/detection/FARDetector/far_detector.h"

#include "vel/xqpx/detection/FARDetector/far_detector_detail.h"

namespace tavex::vel::xqpx::detection {

const std::wstring FARDetector::DETECTOR_NAME = L"FARDetector";

void FARDetectorConfig::configure(const configuration::Configuration& configuration,
                                  const std::wstring& prefix) {
  configuration.tryGetFloatValue(prefix + L".TargetFrameX", TargetFrameX);
  configuration.tryGetFloatValue(prefix + L".TargetFrameY", TargetFrameY);
  configuration.tryGetFloatValue(prefix + L".TargetFrameW", TargetFrameW);
  configuration.tryGetFloatValue(prefix + L".TargetFrameH", TargetFrameH);
}

FARDetector::FARDetector() : m_detail(std::make_shared<detail::FARDetectorDetail>()) {}

FARDetector::~FARDetector() = default;

void FARDetector::configure(const configuration::Configuration& configuration,
                            const std::wstring& prefix) {
  m_detail->configure(configuration, prefix);
}

void FARDetector::reset() { m_detail->reset(); }

void FARDetector::process(const QpxImage& image) { m_detail->process(image); }

QpxImage FARDetector::getProcessedImage() const { return m_detail->getProcessedImage(); }

const Document& FARDetector::getDocument() const { return m_detail->getDocument(); }

FARDetectorConfig& FARDetector::getConfiguration() { return m_detail->config.frame; }

const FARDetectorConfig& FARDetector::getConfiguration() const { return m_detail->config.frame; }

}  // namespace tavex::vel::xqpx::detection
