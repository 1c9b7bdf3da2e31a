// What the capture kit's quick analysis of a picture looks for, and what it found.
#pragma once

#include <optional>

#include "webshellplugin/kit/geometry.h"
#include "webshellplugin/platform/image.h"

namespace webshell::kit {

// A property holder; the kit's factory makes it with its defaults.
class tvxQAFQuickAnalysisSettings {
 public:
  bool enableBlurDetection = false;
  bool enableLegacyBlurDetection = false;
  bool enableSaturationDetection = false;
  bool enableGlareDetection = false;
  int blurThreshold = 0;
  int legacyBlurThreshold = 0;
  int blurCountPercentThreshold = 0;
  double glareDetectionIntensityFraction = 0;
  int glareDetectionIntensityThreshold = 0;
  double glareDetectionMinimumGlareAreaFraction = 0;
  int glareDetectionNumberOfTiles = 0;
  double glareDetectedThreshold = 0;
  bool enableSkewDetection = false;
  bool enableShadowDetection = false;
  bool enableLowContrastBackgroundDetection = false;
  bool enableMissingBordersDetection = false;
  bool useMRZPassportDetection = false;
  bool useTargetFrameCrop = false;
  bool useDocumentDetectionBasedCrop = false;
};

struct tvxQAFQuickAnalysisFeedback {
  bool isBlurry = false;
  bool isOverSaturated = false;
  bool isUnderSaturated = false;
  bool isGlareDetected = false;
  tvxQAFTetragon tetragonCorners;
  std::optional<platform::PlatformImage> quickReviewUIImage;
};

}  // namespace webshell::kit
