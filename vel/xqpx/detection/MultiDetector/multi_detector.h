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

#include "vel/xqpx/detection/detector_facade.h"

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

// Its reset() builds the detectors afresh.
class MultiDetector : public DetectorFacade<detail::MultiDetectorDetail> {
 public:
  static const std::wstring DETECTOR_NAME;

  MultiDetector();

  const std::wstring& getName() const override { return DETECTOR_NAME; }

  MultiDetectorConfig& getConfiguration();
  const MultiDetectorConfig& getConfiguration() const;
};

}  // namespace tavex::vel::xqpx::detection
