// The MRZ detector's settings: its own record, which the caller may change between configure()
// and process(), and the record of its inner object, which ends with it.
#pragma once

#include <limits>
#include <string>
#include <vector>

#include "vel/configuration/configuration.h"

namespace tavex::vel::xqpx::detection {

class MrzDetectorConfig {
 public:
  static constexpr float INVALID_FLOAT = std::numeric_limits<float>::max();
  static constexpr int INVALID_INT = std::numeric_limits<int>::max();
  // The least resolution of the processed page, dpi.
  static constexpr int kLeastDesiredDpi = 150;
  static constexpr int kDefaultDesiredDpi = 500;

  virtual ~MrzDetectorConfig() = default;

  void configure(const configuration::Configuration& configuration, const std::wstring& prefix);
  // MaxSideSize set and positive; one character count per line count.
  bool IsValid() const;

  bool IsHorizontalOnly = false;  // kept; nothing reads it
  bool UseFixedAspectRatio = false;
  bool VideoMode = false;  // the processed image is then the plain perspective crop
  int DesiredDPI = kDefaultDesiredDpi;
  int MaxSideSize = INVALID_INT;  // must be set; scales nothing
  // The accepted layouts: MRZLines[i] lines of MRZCharacters[i] characters.
  std::vector<int> MRZLines;
  std::vector<int> MRZCharacters;
};

namespace detail {

class MrzDetectorDetailConfig {
 public:
  virtual ~MrzDetectorDetailConfig() = default;

  // The detector's own record first; ".DetectorType" must be present and the character height
  // positive.
  void configure(const configuration::Configuration& configuration, const std::wstring& prefix);

  // The region around the zone grows by this times the tallest line's height.
  float ROIExtensionMargin = 1.0f;
  // Character boxes flatter than this, either way, are dropped.
  float MinAspectRatio = 0.3f;
  float CharacterHeight = 0.11f;  // inches, for the resolution estimate
  int ContrastThreshold = 20;
  float MaxAngleError = 7.0f;  // kept; nothing reads it
  // A side counts as found above these confidences.
  float MaxTopBottomSegmentSupportRatio = 0.55f;
  float MaxLeftRightSegmentSupportRatio = 0.55f;
  std::wstring DetectorType;
  MrzDetectorConfig detector;
};

}  // namespace detail
}  // namespace tavex::vel::xqpx::detection
