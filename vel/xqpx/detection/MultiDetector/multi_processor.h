// How the multi-detector runs its detectors: all on one still image, or one per video frame.
#pragma once

#include <memory>
#include <vector>

#include "vel/xqpx/detection/MultiDetector/multi_detector_config.h"

namespace tavex::vel::xqpx::detection::detail {

using Detectors = std::vector<std::shared_ptr<Detector>>;

class MultiProcessor {
 public:
  virtual ~MultiProcessor() = default;

  virtual void reset(const MultiDetectorDetailConfig& config) = 0;
  virtual void process(const MultiDetectorDetailConfig& config, const Detectors& detectors,
                       const QpxImage& image) = 0;
  virtual QpxImage getProcessedImage() const = 0;
  virtual const Document& getDocument() const = 0;
};

}  // namespace tavex::vel::xqpx::detection::detail
