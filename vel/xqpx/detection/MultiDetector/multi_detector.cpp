/*
 * Connects the public multi-detector to its implementation: the facade is instantiated here for
 * MultiDetectorDetail, and both configuration accessors reach through the detail object to the
 * public part nested in its larger configuration.
 */
#include "vel/xqpx/detection/MultiDetector/multi_detector.h"

#include "vel/xqpx/detection/MultiDetector/multi_detector_detail.h"
#include "vel/xqpx/detection/detector_facade_forwarders.h"

namespace tavex::vel::xqpx::detection {

template class DetectorFacade<detail::MultiDetectorDetail>;

const std::wstring MultiDetector::DETECTOR_NAME = L"MultiDetector";

MultiDetector::MultiDetector() = default;

MultiDetectorConfig& MultiDetector::getConfiguration() { return m_detail->config().publicConfig; }

const MultiDetectorConfig& MultiDetector::getConfiguration() const {
  return m_detail->config().publicConfig;
}

}  // namespace tavex::vel::xqpx::detection
