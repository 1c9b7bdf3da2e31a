// The MRZ detector: finds a passport's or ID card's machine-readable zone through the image
// engine, reports the document's corners with a landmark of kind MRZ, and on request hands out
// the page that the engine cuts from those corners at the desired resolution, or in video mode
// the perspective crop of the frame.
//
// Created by name ("MrzDetector") through the detector factory, or directly by its Java class.
// It must be configured before use.
#pragma once

#include <memory>
#include <string>

#include "vel/xqpx/detection/MrzDetector/mrz_detector_config.h"
#include "vel/xqpx/detection/detector.h"

namespace tavex::vel::xqpx::detection {

namespace detail {
class MrzDetectorDetail;
}

class MrzDetector : public Detector {
 public:
  static const std::wstring DETECTOR_NAME;
  // Owned by the caller; unconfigured.
  static Detector* Create() { return new MrzDetector(); }

  MrzDetector();
  ~MrzDetector() override;

  // Reads the settings, then resets.
  void configure(const configuration::Configuration& configuration,
                 const std::wstring& prefix) override;
  void reset() override;
  void process(const QpxImage& image) override;
  // A new image: empty after nothing was found.
  QpxImage getProcessedImage() const override;
  const std::wstring& getName() const override { return DETECTOR_NAME; }
  const Document& getDocument() const override;
  // Always empty.
  QpxImage getDebugImage() const override;

  MrzDetectorConfig& getConfiguration();
  const MrzDetectorConfig& getConfiguration() const;
  detail::MrzDetectorDetail& detail() { return *m_detail; }

 private:
  std::shared_ptr<detail::MrzDetectorDetail> m_detail;
};

}  // namespace tavex::vel::xqpx::detection
