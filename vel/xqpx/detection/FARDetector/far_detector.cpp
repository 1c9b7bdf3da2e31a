/*
 * Reads the target frame from the configuration and hands out the working part's own copy of it,
 * which calculateBoxes() reads to place the search boxes.
 */
#include "vel/xqpx/detection/FARDetector/far_detector.h"

#include "vel/xqpx/detection/FARDetector/far_detector_detail.h"
#include "vel/xqpx/detection/detector_facade_forwarders.h"

namespace tavex::vel::xqpx::detection {

template class DetectorFacade<detail::FARDetectorDetail>;

const std::wstring FARDetector::DETECTOR_NAME = L"FARDetector";

void FARDetectorConfig::configure(const configuration::Configuration& configuration,
                                  const std::wstring& prefix) {
  configuration.tryGetFloatValue(prefix + L".TargetFrameX", TargetFrameX);
  configuration.tryGetFloatValue(prefix + L".TargetFrameY", TargetFrameY);
  configuration.tryGetFloatValue(prefix + L".TargetFrameW", TargetFrameW);
  configuration.tryGetFloatValue(prefix + L".TargetFrameH", TargetFrameH);
}

FARDetector::FARDetector() = default;

// Defined here, where FARDetectorDetail is a complete type; the public header only declares it.
FARDetector::~FARDetector() = default;

// A frame changed through this reference needs no further call: calculateBoxes() compares all four
// values with those of its cached boxes and computes new ones when they differ.
FARDetectorConfig& FARDetector::getConfiguration() { return m_detail->config.frame; }

const FARDetectorConfig& FARDetector::getConfiguration() const { return m_detail->config.frame; }

}  // namespace tavex::vel::xqpx::detection
