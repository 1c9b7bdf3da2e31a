// The template detector: it shows the facade pattern every detector follows, on a small
// algorithm that fits a rotated rectangle around the longest edge segments of the picture.
#pragma once

#include <memory>
#include <string>

#include "vel/xqpx/detection/detector_facade.h"

namespace tavex::vel::xqpx::detection {

class ExampleDetectorConfig {
 public:
  void configure(const configuration::Configuration& configuration, const std::wstring& prefix);
  bool IsValid() const { return true; }

  // The larger side of the picture that the detector works on, in pixels.
  int scaleToWH = 1024;
};

namespace detail {
class ExampleDetectorDetail;
}

class ExampleDetector : public DetectorFacade<detail::ExampleDetectorDetail> {
 public:
  static const std::wstring DETECTOR_NAME;
  static Detector* Create() { return new ExampleDetector(); }

  ExampleDetector();

  const std::wstring& getName() const override { return DETECTOR_NAME; }

  ExampleDetectorConfig& getConfiguration();
  const ExampleDetectorConfig& getConfiguration() const;
};

}  // namespace tavex::vel::xqpx::detection
