// The page detector: finds the four corners of one page in a still image or a frame, by the
// colour segmentation of random fields, by straight-line evidence (page segmentation), or by both,
// the colour result kept when its confidences pass fixed tests and the line search run otherwise.
//
// Created by name through the detector factory. Its document: corners top-left first and
// clockwise, one confidence per edge, no landmark, their mean as the document's confidence.
#pragma once

#include <memory>
#include <string>

#include "vel/xqpx/detection/detector_facade.h"

namespace tavex::vel::xqpx::detection {

// The public face of the detector's settings; the detail holds them.
class MRFDetectorConfiguration {
 public:
  virtual ~MRFDetectorConfiguration() = default;
};

namespace detail {
class MRFDetectorDetail;
}

// Its reset() drops the processed image, and the document stays; the processed image shares the
// pixels.
class MRFDetector : public DetectorFacade<detail::MRFDetectorDetail> {
 public:
  static const std::wstring DETECTOR_NAME;
  // Owned by the caller.
  static Detector* Create() { return new MRFDetector(); }

  MRFDetector();
  ~MRFDetector() override;

  const std::wstring& getName() const override { return DETECTOR_NAME; }

  MRFDetectorConfiguration& configuration();
  const MRFDetectorConfiguration& configuration() const;
  detail::MRFDetectorDetail& detail() { return *m_detail; }
};

}  // namespace tavex::vel::xqpx::detection
