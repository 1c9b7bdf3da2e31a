// The frame-edge detector: finds the four straight edges of a document expected near a target
// frame, a rectangle in pixels of the image where the document should lie, and their corners.
// Only four narrow boxes along the frame's sides are searched, each on the grey plane or on the
// luma and then the chroma planes, on up to four worker threads.
//
// Its document: confidences of the edges top, right, bottom, left (1 found, 0 not); corners
// top-left, top-right, bottom-right, bottom-left in pixels of the processed image when all four
// edges are found; their mean confidence, 1 with corners. Java creates it directly; no factory
// registers it.
#pragma once

#include <memory>
#include <string>

#include "vel/xqpx/detection/detector_facade.h"

namespace tavex::vel::xqpx::detection {

// The target frame, in pixels of the image given to process(): its dynamic parameters, which
// must be set before process(), from the configuration or through getConfiguration().
class FARDetectorConfig {
 public:
  virtual ~FARDetectorConfig() = default;

  void configure(const configuration::Configuration& configuration, const std::wstring& prefix);
  bool IsValid() const { return TargetFrameW > 0 && TargetFrameH > 0; }

  float TargetFrameX = 0;
  float TargetFrameY = 0;
  float TargetFrameW = 0;
  float TargetFrameH = 0;
};

namespace detail {
class FARDetectorDetail;
}

// Its reset() changes nothing: every process() starts a fresh result. Its processed image is the
// perspective crop to the corners, or the processed image itself without them.
class FARDetector : public DetectorFacade<detail::FARDetectorDetail> {
 public:
  static const std::wstring DETECTOR_NAME;
  // Owned by the caller.
  static Detector* Create() { return new FARDetector(); }

  FARDetector();
  ~FARDetector() override;

  const std::wstring& getName() const override { return DETECTOR_NAME; }

  FARDetectorConfig& getConfiguration();
  const FARDetectorConfig& getConfiguration() const;
  detail::FARDetectorDetail& detail() { return *m_detail; }
};

}  // namespace tavex::vel::xqpx::detection
