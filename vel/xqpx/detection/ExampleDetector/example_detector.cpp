/*
 * Reads the example detector's public setting from the configuration and hands out the working
 * part's own copy of it, so a change made through getConfiguration() is what the next process()
 * works with.
 */
#include "vel/xqpx/detection/ExampleDetector/example_detector.h"

#include "vel/xqpx/detection/ExampleDetector/example_detector_detail.h"
#include "vel/xqpx/detection/detector_facade_forwarders.h"

namespace tavex::vel::xqpx::detection {

// Instantiated here because only the detail header makes ExampleDetectorDetail a complete type;
// the public header just declares it.
template class DetectorFacade<detail::ExampleDetectorDetail>;

const std::wstring ExampleDetector::DETECTOR_NAME = L"ExampleDetector";

void ExampleDetectorConfig::configure(const configuration::Configuration& configuration,
                                      const std::wstring& prefix) {
  configuration.tryGetIntValue(prefix + L".ScaleToWH", scaleToWH);
}

ExampleDetector::ExampleDetector() = default;

ExampleDetectorConfig& ExampleDetector::getConfiguration() {
  return m_detail->config().publicConfig;
}

const ExampleDetectorConfig& ExampleDetector::getConfiguration() const {
  return m_detail->config().publicConfig;
}

}  // namespace tavex::vel::xqpx::detection
