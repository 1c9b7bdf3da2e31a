/*
 * Raises a configuration error when a detector's settings are invalid or meant for another
 * detector type.
 */
#include "vel/xqpx/detection/detector.h"

#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx::detection {

void checkConfiguration(bool valid, const std::wstring& configuredType,
                        const std::wstring& detectorName) {
  // The errors name the function in which every detail makes these checks.
  static constexpr char kFunction[] = "process";
  // Validity comes first, so settings that fail both checks are reported as invalid rather than as
  // the wrong type.
  if (!valid) {
    core::error(core::kErrorConfiguration,
                "Configuration is invalid (all dynamic parameters must be set)", kFunction,
                __FILE__, __LINE__);
  }
  if (configuredType != detectorName) {
    core::error(core::kErrorConfiguration, "Configuration is invalid (incorrect detector type)",
                kFunction, __FILE__, __LINE__);
  }
}

}  // namespace tavex::vel::xqpx::detection
