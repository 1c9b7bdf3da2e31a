// The page detector: finds the four corners of one page in a still image or a frame, by the
// colour segmentation of random fields, by straight-line evidence (page segmentation), or by both,
// the colour result kept when its confidences pass fixed tests and the line search run otherwise.
//
// Created by name through the detector factory. Its document: corners top-left first and
// clockwise, one confidence per edge, no landmark, their mean as the document's confidence.
#pragma once

#include <memory>
#include <string>

#include "vel/xqpx/detection/detector.h"

namespace tavex::vel::xqpx::detection {

// The public face of the detector's settings; the detail holds them.
class MRFDetectorConfiguration {
 public:
  virtual ~MRFDetectorConfiguration() = default;
};

namespace detail {
class MRFDetectorDetail;
}

class MRFDetector : public Detector {
 public:
  static const std::wstring DETECTOR_NAME;
  // Owned by the caller.
  static Detector* Create() { return new MRFDetector(); }

  MRFDetector();
  ~MRFDetector() override;

  void configure(const configuration::Configuration& configuration,
                 const std::wstring& prefix) override;
  // Drops the processed image; the document stays.
  void reset() override;
  void process(const QpxImage& image) override;
  // Shares the pixels.
  QpxImage getProcessedImage() const override;
  const std::wstring& getName() const override { return DETECTOR_NAME; }
  const Document& getDocument() const override;

  MRFDetectorConfiguration& configuration();
  const MRFDetectorConfiguration& configuration() const;
  detail::MRFDetectorDetail& detail() { return *m_detail; }

 private:
  std::shared_ptr<detail::MRFDetectorDetail> m_detail;
};

}  // namespace tavex::vel::xqpx::detection
