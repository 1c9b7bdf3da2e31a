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
#include "vel/xqpx/detection/detector_facade.h"

namespace tavex::vel::xqpx::detection {

namespace detail {
class MrzDetectorDetail;
}

// Its configure() reads the settings, then resets; its processed image is a new image, empty
// after nothing was found. Finding nothing, or being handed an empty image, raises no error: the
// document then has the landmark NOT_FOUND, confidence 0, and its four boundary corners and the
// landmark's corners and projected corners all at (0, 0).
class MrzDetector : public DetectorFacade<detail::MrzDetectorDetail> {
 public:
  static const std::wstring DETECTOR_NAME;
  // Owned by the caller; unconfigured.
  static Detector* Create() { return new MrzDetector(); }

  MrzDetector();
  ~MrzDetector() override;

  const std::wstring& getName() const override { return DETECTOR_NAME; }
  // Always empty.
  QpxImage getDebugImage() const override;

  MrzDetectorConfig& getConfiguration();
  const MrzDetectorConfig& getConfiguration() const;
  detail::MrzDetectorDetail& detail() { return *m_detail; }
};

}  // namespace tavex::vel::xqpx::detection
