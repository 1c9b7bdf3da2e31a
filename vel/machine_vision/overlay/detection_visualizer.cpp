/*
 * Turns the parts of a detection into VisualEffects calls that paint straight into the given
 * image. The functions keep no state and do not depend on each other, so where marks overlap, the
 * last one drawn shows. None of them changes the document.
 */
#include "vel/machine_vision/overlay/detection_visualizer.h"

#include <algorithm>

#include "vel/machine_vision/geometry/image_ops.h"
#include "vel/machine_vision/overlay/visual_effects.h"

namespace tavex::vel::machine_vision {
namespace {

constexpr int kOutlineThickness = 3;

}  // namespace

void DetectionVisualizer::adornBoundary(cv::Mat& image, const DetectedDocument& document) {
  VisualEffects::highlightCorners(image, document.m_Boundary.m_Corners, COLOR_RED);
}

void DetectionVisualizer::adornProjectedBoundary(cv::Mat& image, const DetectedDocument& document) {
  VisualEffects::highlightCorners(image, document.m_ReferenceFeature.m_ProjectedCorners,
                                  COLOR_BLUE);
}

void DetectionVisualizer::adornReferenceFeature(cv::Mat& image, const DetectedDocument& document) {
  const DetectedReferenceFeature& feature = document.m_ReferenceFeature;
  const cv::Size2f size = image.size();
  // A copy, because the clamping below must not reach the document.
  std::vector<cv::Point2f> projected = feature.m_ProjectedCorners;
  for (cv::Point2f& corner : projected) {
    // Only large values are cut: in an image 640 wide, x = 900 becomes 640, which brings part of
    // the dot into view if y is in range, while a negative x stays as it is.
    corner = {std::min(corner.x, size.width), std::min(corner.y, size.height)};
  }
  VisualEffects::highlightCorners(image, projected, COLOR_BLUE);

  for (const std::vector<cv::Point2d>& line : feature.m_TextLineCorners) {
    // The text lines hold doubles and highlightCorners takes floats, so the points are converted
    // on the way.
    VisualEffects::highlightCorners(image, std::vector<cv::Point2f>(line.begin(), line.end()),
                                    COLOR_CYAN);
  }

  std::vector<cv::Point2f> region = cornersOfSize(feature.m_Region.size());
  for (cv::Point2f& corner : region) corner += cv::Point2f(feature.m_Region.tl());
  VisualEffects::highlightRectangle(image, region, COLOR_CYAN, kOutlineThickness, false, 0);
}

void DetectionVisualizer::adornGuidanceRectangle(cv::Mat& image,
                                                 const std::vector<cv::Point2f>& corners,
                                                 const cv::Scalar& color, int thickness,
                                                 bool dashed, double phase) {
  VisualEffects::highlightRectangle(image, corners, color, thickness, dashed, phase);
}

void DetectionVisualizer::adornGuidanceRectangle(cv::Mat& image, const cv::RotatedRect& rectangle) {
  VisualEffects::highlightRectangle(image, rectangle, COLOR_GREEN, kOutlineThickness, false, 0);
}

}  // namespace tavex::vel::machine_vision
