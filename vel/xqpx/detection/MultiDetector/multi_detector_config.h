// The multi-detector's full configuration, read from the tree under its prefix.
#pragma once

#include <string>
#include <vector>

#include "vel/configuration/configuration.h"
#include "vel/xqpx/detection/MultiDetector/multi_detector.h"

namespace tavex::vel::xqpx::detection::detail {

struct MultiDetectorDetailConfig {
  enum Consolidation : int { kBest = 1 };
  enum Mode : int { kModeNotSet = 0, kVideoLow = 1, kVideoHigh = 2, kStill = 3 };

  struct DetectorConfiguration {
    std::wstring prefix;
    std::wstring detectorType;
    int initialFrames;
  };

  // Raises code 3 for a mode or a consolidation it does not know; missing required keys fail in
  // the tree's getters.
  void configure(const configuration::Configuration& tree, const std::wstring& prefix);

  // The whole tree, under which each detector finds its own prefix.
  configuration::Configuration configuration;
  int consolidation = kBest;
  int initialFramesPerDetector = 2;
  int frameHistorySize = 50;
  int minFramesPerDetector = 1;
  int maxCyclePeriod = 0;
  std::wstring detectorType;
  int mode = kModeNotSet;
  int concurrentThreadsCount = 1;
  std::vector<DetectorConfiguration> detectorConfigurations;
  MultiDetectorConfig publicConfig;
};

}  // namespace tavex::vel::xqpx::detection::detail
