// The detectors that the factory knows from its creation, in the order they are registered. They
// live in the folders above the factory, so the list is kept here, apart from it.

#include "vel/xqpx/detection/MRFDetector/mrf_detector.h"
#include "vel/xqpx/detection/MrzDetector/mrz_detector.h"
#include "vel/xqpx/detection/detector_factory.h"

namespace tavex::vel::xqpx::detection {

void registerBuiltInDetectors(DetectorFactory& factory) {
  factory.RegisterDetector(MRFDetector::DETECTOR_NAME, &MRFDetector::Create);
  factory.RegisterDetector(MrzDetector::DETECTOR_NAME, &MrzDetector::Create);
}

}  // namespace tavex::vel::xqpx::detection
