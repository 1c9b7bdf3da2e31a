/*
 * Builds the shared facade for this detector and holds the calls that reach into m_detail, whose
 * class is complete here while the header only forward-declares it. Both getConfiguration() forms
 * return the same nested record by reference.
 */
#include "vel/xqpx/detection/MrzDetector/mrz_detector.h"

#include "vel/xqpx/detection/MrzDetector/mrz_detector_detail.h"
#include "vel/xqpx/detection/detector_facade_forwarders.h"

namespace tavex::vel::xqpx::detection {

template class DetectorFacade<detail::MrzDetectorDetail>;

const std::wstring MrzDetector::DETECTOR_NAME = L"MrzDetector";

MrzDetector::MrzDetector() = default;

MrzDetector::~MrzDetector() = default;

QpxImage MrzDetector::getDebugImage() const { return m_detail->getDebugImage(); }

MrzDetectorConfig& MrzDetector::getConfiguration() { return m_detail->config.detector; }

const MrzDetectorConfig& MrzDetector::getConfiguration() const { return m_detail->config.detector; }

}  // namespace tavex::vel::xqpx::detection
