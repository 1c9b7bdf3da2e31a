/*
 * Fills the multi-detector's settings from the keys under one prefix and checks the named choices
 * among them. The order of reading matters: each detector entry copies the initial frame count, so
 * that is read before the list, and the length of the list then sets the shortest cycle. An
 * unknown mode or consolidation name is reported as a configuration error.
 */
#include "vel/xqpx/detection/MultiDetector/multi_detector_config.h"

#include <algorithm>

#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

struct ModeName {
  const wchar_t* text;
  int mode;
};

// Names are compared exactly, including case.
constexpr ModeName kModes[] = {
    {L"Video_Lo", MultiDetectorDetailConfig::kVideoLow},
    {L"Video_Hi", MultiDetectorDetailConfig::kVideoHigh},
    {L"Still", MultiDetectorDetailConfig::kStill},
};

constexpr wchar_t kBestConsolidation[] = L"Best";

}  // namespace

void MultiDetectorDetailConfig::configure(const configuration::Configuration& tree,
                                          const std::wstring& prefix) {
  configuration = tree;
  publicConfig.configure(tree, prefix);
  detectorType = tree.getWStringValue(prefix + L".DetectorType");

  const std::wstring modeText = tree.getWStringValue(prefix + L".Mode");
  const auto known = std::find_if(std::begin(kModes), std::end(kModes),
                                  [&](const ModeName& name) { return modeText == name.text; });
  if (known == std::end(kModes)) {
    XQPX_ERROR(core::kErrorConfiguration, "Configuration is invalid (incorrect mode)");
  }
  mode = known->mode;

  tree.tryGetIntValue(prefix + L".ConcurrentThreadsCount", concurrentThreadsCount);
  tree.tryGetIntValue(prefix + L".InitialFramesPerDetector", initialFramesPerDetector);
  tree.tryGetIntValue(prefix + L".FrameHistorySize", frameHistorySize);

  // Configuring again replaces the list instead of extending it.
  detectorConfigurations.clear();
  for (const std::wstring& entry : tree.getWStringValues(prefix + L".DetectorConfigurations")) {
    // The listed entry is itself a key prefix, under which the detector's own type is looked up.
    detectorConfigurations.push_back(
        {entry, tree.getWStringValue(entry + L".DetectorType"), initialFramesPerDetector});
  }

  tree.tryGetIntValue(prefix + L".MinFramesPerDetector", minFramesPerDetector);
  minFramesPerDetector = std::max(minFramesPerDetector, 1);
  // A cycle must have room for each detector's minimum share. Three detectors at 2 frames each
  // need 6, so a configured period of 4 is raised to 6, while 10 stays.
  const int shortestPeriod = minFramesPerDetector * static_cast<int>(detectorConfigurations.size());
  maxCyclePeriod = shortestPeriod;
  tree.tryGetIntValue(prefix + L".MaxCyclePeriod", maxCyclePeriod);
  maxCyclePeriod = std::max(maxCyclePeriod, shortestPeriod);

  std::wstring consolidationText = kBestConsolidation;
  // In the video modes the key is not read, so the default stands and passes the check below.
  if (mode == kStill) tree.tryGetWStringValue(prefix + L".Consolidation", consolidationText);
  if (consolidationText != kBestConsolidation) {
    XQPX_ERROR(core::kErrorConfiguration,
               "Configuration is invalid (incorrect consolidation type)");
  }
  consolidation = kBest;
}

}  // namespace tavex::vel::xqpx::detection::detail
