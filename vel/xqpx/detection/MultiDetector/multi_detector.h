// A detector over several others, each configured under its own key prefix. In still mode all of
// them run on the image, on a small thread pool, and the best result wins; in video mode one runs
// per frame, in a cycle whose share of frames follows each detector's recent scores.
//
// Keys after the prefix: ".DetectorType" "MultiDetector", ".Mode" "Still", "Video_Lo" or
// "Video_Hi", ".DetectorConfigurations" (a list of prefixes, each with its own ".DetectorType"),
// and optionally ".ConcurrentThreadsCount", ".Consolidation" ("Best", still mode only),
// ".InitialFramesPerDetector", ".FrameHistorySize", ".MinFramesPerDetector", ".MaxCyclePeriod".
#pragma once

#include <memory>
#include <string>

#include "vel/xqpx/detection/detector.h"

namespace tavex::vel::xqpx::detection {

// The public part of the configuration, which has no settings.
class MultiDetectorConfig {
 public:
  static constexpr int INVALID_INT = -9999;

  void configure(const configuration::Configuration&, const std::wstring&) {}
  bool IsValid() const { return true; }
};

namespace detail {
class MultiDetectorDetail;
}

class MultiDetector : public Detector {
 public:
  static const std::wstring DETECTOR_NAME;

  MultiDetector();

  void configure(const configuration::Configuration& configuration,
                 const std::wstring& prefix) override;
  // Builds the detectors afresh.
  void reset() override;
  void process(const QpxImage& image) override;
  QpxImage getProcessedImage() const override;
  const std::wstring& getName() const override { return DETECTOR_NAME; }
  const Document& getDocument() const override;

  MultiDetectorConfig& getConfiguration();
  const MultiDetectorConfig& getConfiguration() const;

 private:
  std::shared_ptr<detail::MultiDetectorDetail> m_detail;
};

}  // namespace tavex::vel::xqpx::detection
