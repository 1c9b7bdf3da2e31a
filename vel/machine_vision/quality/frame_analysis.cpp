/*
 * Supplies the steps around a detector's own measurement: the check for colour, the resizing, the
 * way back to frame pixels and the tinting of what was found. A contour has to be unscaled with
 * the same factor that made the small copy.
 */
#include "vel/machine_vision/quality/frame_analysis.h"

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "vel/machine_vision/overlay/visual_effects.h"

namespace tavex::vel::machine_vision {
namespace {

constexpr double kFindingOpacity = 0.6;

}  // namespace

void requireColor(const cv::Mat& frame, const std::string& detector) {
  if (frame.channels() < 3) {
    throw std::runtime_error(detector + ": Only color images can be processed.");
  }
}

double scaleToPixelCount(const cv::Mat& frame, int pixelCount) {
  // 0 marks a size that cannot be scaled, and an empty frame never reaches the division.
  if (frame.empty() || pixelCount <= 0) return 0;
  // The root is taken because the factor applies to both sides: 262144 pixels from 1024 x 1024
  // give sqrt(0.25) = 0.5. A frame with too few pixels gets a factor above 1.
  return std::sqrt(pixelCount / static_cast<double>(frame.total()));
}

cv::Mat scaled(const cv::Mat& image, double scale) {
  cv::Mat result;
  cv::resize(image, result, {}, scale, scale, cv::INTER_LINEAR);
  return result;
}

Contour unscaled(const std::vector<cv::Point>& contour, double scale) {
  Contour result;
  result.reserve(contour.size());
  for (const cv::Point& point : contour) result.push_back(cv::Point2d(point) / scale);
  return result;
}

void highlightRegions(cv::Mat& frame, const std::vector<Contour>& regions) {
  for (const Contour& region : regions) {
    VisualEffects::highlightArea(frame, region, kFindingColor, kFindingOpacity);
  }
}

}  // namespace tavex::vel::machine_vision
