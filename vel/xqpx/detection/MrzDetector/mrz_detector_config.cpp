/*
 * Reads the detector's settings from a configuration under one key prefix and checks them. The
 * inner record loads the public one first, with the same prefix, then its own keys, and refuses a
 * character height that is not positive. The public record's check is separate from loading,
 * because the caller may still change that record before process(), which runs the check.
 */
#include "vel/xqpx/detection/MrzDetector/mrz_detector_config.h"

#include <algorithm>

#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx::detection {

void MrzDetectorConfig::configure(const configuration::Configuration& configuration,
                                  const std::wstring& prefix) {
  configuration.tryGetBoolValue(prefix + L".IsHorizontalOnly", IsHorizontalOnly);
  configuration.tryGetBoolValue(prefix + L".UseFixedAspectRatio", UseFixedAspectRatio);
  configuration.tryGetBoolValue(prefix + L".VideoMode", VideoMode);
  // A given resolution is raised to at least 150, so 72 becomes 150 and 300 stays. Without the key
  // the value goes to 500, even if an earlier call had set another.
  if (configuration.tryGetIntValue(prefix + L".DesiredDPI", DesiredDPI)) {
    DesiredDPI = std::max(DesiredDPI, kLeastDesiredDpi);
  } else {
    DesiredDPI = kDefaultDesiredDpi;
  }
  configuration.tryGetIntValue(prefix + L".MaxSideSize", MaxSideSize);
  configuration.tryGetIntValues(prefix + L".MRZLines", MRZLines);
  configuration.tryGetIntValues(prefix + L".MRZCharacters", MRZCharacters);
}

bool MrzDetectorConfig::IsValid() const {
  // INVALID_INT is the largest int and would pass the test for at least 1, so it is ruled out by
  // name. Two empty layout lists have equal sizes and are accepted.
  return MaxSideSize != INVALID_INT && MaxSideSize >= 1 && MRZLines.size() == MRZCharacters.size();
}

namespace detail {

void MrzDetectorDetailConfig::configure(const configuration::Configuration& configuration,
                                        const std::wstring& prefix) {
  detector.configure(configuration, prefix);
  DetectorType = configuration.getWStringValue(prefix + L".DetectorType");
  configuration.tryGetFloatValue(prefix + L".ROIExtensionMargin", ROIExtensionMargin);
  configuration.tryGetFloatValue(prefix + L".MinAspectRatio", MinAspectRatio);
  configuration.tryGetFloatValue(prefix + L".CharacterHeight", CharacterHeight);
  configuration.tryGetIntValue(prefix + L".ContrastThreshold", ContrastThreshold);
  configuration.tryGetFloatValue(prefix + L".MaxAngleError", MaxAngleError);
  configuration.tryGetFloatValue(prefix + L".MaxTopBottomSegmentSupportRatio",
                                 MaxTopBottomSegmentSupportRatio);
  configuration.tryGetFloatValue(prefix + L".MaxLeftRightSegmentSupportRatio",
                                 MaxLeftRightSegmentSupportRatio);
  // Also refuses a height that is not a number.
  if (!(CharacterHeight > 0)) {
    core::error(core::kErrorConfiguration, "Character hight must be positive", "configure",
                __FILE__, __LINE__);
  }
}

}  // namespace detail
}  // namespace tavex::vel::xqpx::detection
