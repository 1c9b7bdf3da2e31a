// Paints the parts of a detection onto an 8-bit BGR or BGRA image, in fixed colours.
#pragma once

#include <opencv2/core/mat.hpp>
#include <vector>

#include "vel/machine_vision/detectors/detected_document.h"

namespace tavex::vel::machine_vision {

class DetectionVisualizer {
 public:
  static inline const cv::Scalar COLOR_RED{0, 0, 255, 0};
  static inline const cv::Scalar COLOR_GREEN{0, 255, 0, 0};
  static inline const cv::Scalar COLOR_BLUE{255, 0, 0, 0};
  static inline const cv::Scalar COLOR_YELLOW{0, 255, 255, 0};
  static inline const cv::Scalar COLOR_CYAN{255, 255, 0, 0};
  static inline const cv::Scalar COLOR_MAGENTA{255, 0, 255, 0};
  static inline const cv::Scalar COLOR_WHITE{255, 255, 255, 0};
  static inline const cv::Scalar COLOR_BLACK{0, 0, 0, 0};

  DetectionVisualizer() = default;
  DetectionVisualizer(const DetectionVisualizer&) = delete;
  DetectionVisualizer& operator=(const DetectionVisualizer&) = delete;

  // Red dots on the boundary's corners.
  static void adornBoundary(cv::Mat& image, const DetectedDocument& document);
  // Blue dots on the corners projected from the reference feature.
  static void adornProjectedBoundary(cv::Mat& image, const DetectedDocument& document);
  // The same, drawn in from the right and bottom; and the feature's text lines and region in cyan.
  static void adornReferenceFeature(cv::Mat& image, const DetectedDocument& document);

  // The arguments are those of VisualEffects::highlightRectangle.
  static void adornGuidanceRectangle(cv::Mat& image, const std::vector<cv::Point2f>& corners,
                                     const cv::Scalar& color, int thickness, bool dashed,
                                     double phase);
  // A solid green outline.
  static void adornGuidanceRectangle(cv::Mat& image, const cv::RotatedRect& rectangle);

  // The frame rate has no overlay.
  static void adornForCadence(cv::Mat&, const DetectedDocument&) {}
};

}  // namespace tavex::vel::machine_vision
