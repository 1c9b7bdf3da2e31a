// The template detector: it shows the facade pattern every detector follows, on a small
// algorithm that fits a rotated rectangle around the longest edge segments of the picture.
#pragma once

#include <memory>
#include <string>

#include "vel/xqpx/detection/detector.h"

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

class ExampleDetector : public Detector {
 public:
  static const std::wstring DETECTOR_NAME;
  static Detector* Create() { return new ExampleDetector(); }

  ExampleDetector();

  void configure(const configuration::Configuration& configuration,
                 const std::wstring& prefix) override;
  void reset() override;
  void process(const QpxImage& image) override;
  QpxImage getProcessedImage() const override;
  const std::wstring& getName() const override { return DETECTOR_NAME; }
  const Document& getDocument() const override;

  ExampleDetectorConfig& getConfiguration();
  const ExampleDetectorConfig& getConfiguration() const;

 private:
  std::shared_ptr<detail::ExampleDetectorDetail> m_detail;
};

}  // namespace tavex::vel::xqpx::detection
