/*
 * Builds the configured detectors and the processor of the mode on demand, then runs images
 * through that processor. configure() only stores the settings and marks what was built as stale,
 * and the next non-empty image that passes the configuration checks triggers the rebuild in
 * reset(). Results are read from the processor, so those of the previous configuration stay
 * readable until that rebuild.
 */
#include "vel/xqpx/detection/MultiDetector/multi_detector_detail.h"

#include "vel/xqpx/core/error.h"
#include "vel/xqpx/detection/MultiDetector/multi_still_processor.h"
#include "vel/xqpx/detection/MultiDetector/multi_video_processor.h"
#include "vel/xqpx/detection/detector_factory.h"

namespace tavex::vel::xqpx::detection::detail {

void MultiDetectorDetail::configure(const configuration::Configuration& configuration,
                                    const std::wstring& prefix) {
  m_config.configure(configuration, prefix);
  m_initialised = false;
}

void MultiDetectorDetail::reset() {
  m_detectors.clear();
  static DetectorFactory& factory = DetectorFactory::getInstance();
  for (const auto& entry : m_config.detectorConfigurations) {
    // The list's shared pointer takes ownership of the raw pointer that the factory returns.
    m_detectors.emplace_back(factory.CreateDetector(entry.detectorType));
  }
  // Detector i takes the prefix of entry i. The video processor indexes its plan and histories by
  // the same position, so the two lists must keep the same order.
  for (size_t i = 0; i < m_detectors.size(); ++i) {
    m_detectors[i]->configure(m_config.configuration, m_config.detectorConfigurations[i].prefix);
    m_detectors[i]->reset();
  }
  switch (m_config.mode) {
    case MultiDetectorDetailConfig::kVideoLow:
    case MultiDetectorDetailConfig::kVideoHigh:
      m_processor = std::make_shared<MultiVideoProcessor>();
      break;
    case MultiDetectorDetailConfig::kStill:
      m_processor = std::make_shared<MultiStillProcessor>();
      break;
    default:
      XQPX_ERROR(core::kErrorConfiguration, "Invalid multi-detector mode");
  }
  m_processor->reset(m_config);
  // Set last: if a step above throws during the rebuild from process(), the flag is still false
  // and the next image tries again.
  m_initialised = true;
}

void MultiDetectorDetail::process(const QpxImage& image) {
  if (image.width() == 0 || image.height() == 0) return;
  checkConfiguration(m_config.publicConfig.IsValid(), m_config.detectorType,
                     MultiDetector::DETECTOR_NAME);
  if (!m_initialised) reset();
  m_processor->process(m_config, m_detectors, image);
}

QpxImage MultiDetectorDetail::getProcessedImage() const {
  return m_processor ? m_processor->getProcessedImage() : QpxImage();
}

const Document& MultiDetectorDetail::getDocument() const {
  static const Document kNothing;
  return m_processor ? m_processor->getDocument() : kNothing;
}

}  // namespace tavex::vel::xqpx::detection::detail
