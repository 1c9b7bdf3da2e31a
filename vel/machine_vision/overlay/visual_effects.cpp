/*
 * Paints tints, dots, lines and outlines into an image in place. Both forms of highlightRectangle
 * share one path: a rotated rectangle becomes its corners, and each edge is then drawn solid or
 * handed to drawDashedLine. highlightArea blends within the polygon's bounding box alone, so its
 * cost follows the polygon and not the image.
 */
#include "vel/machine_vision/overlay/visual_effects.h"

#include <opencv2/imgproc.hpp>
#include <optional>

#include "numeric/scalar.h"
#include "vel/machine_vision/geometry/image_ops.h"
#include "vel/machine_vision/geometry/rotated_rectangles.h"

namespace tavex::vel::machine_vision {
namespace {

constexpr int kDotRadius = 20;
constexpr int kCodeLineThickness = 3;
constexpr int kDashesPerImageWidth = 20;

void drawDashedLine(cv::Mat& image, cv::Point from, cv::Point to, const cv::Scalar& color,
                    int thickness, double phase) {
  // Needs an image at least 20 pixels wide, or the remainder below divides by 0;
  // highlightRectangle sees to that. At 640 wide the period is 32 and a dash 16, so a phase of
  // 0.25 makes the offset 8 and the first dash runs from step 8 to 24.
  const int period = image.cols / kDashesPerImageWidth;
  const int dashLength = period / 2;
  const int64_t offset = numeric::truncate(period * phase);
  std::optional<cv::Point> dashStart;
  cv::LineIterator walk(image, from, to);
  for (int step = 0; step < walk.count; ++step, ++walk) {
    const int64_t placeInPeriod = (step - offset) % period;
    if (placeInPeriod == 0) dashStart = walk.pos();
    if (placeInPeriod == dashLength && dashStart) {
      cv::line(image, *dashStart, walk.pos(), color, thickness, cv::LINE_AA);
    }
  }
}

}  // namespace

void VisualEffects::highlightArea(cv::Mat& image, const std::vector<cv::Point2f>& polygon,
                                  const cv::Scalar& color, double alpha) {
  const std::vector<cv::Point> points = truncated(polygon);
  const cv::Rect box = spanOf(points) & cv::Rect({}, image.size());
  if (box.empty()) return;
  cv::Mat area = image(box);
  // `area` shares the image's pixels, so the polygon goes onto a copy to keep the old colours for
  // the blend. Outside the polygon both are equal and nothing changes. At alpha 0.25, a value of
  // 100 under a colour of 200 becomes 75 + 50 = 125.
  cv::Mat painted = area.clone();
  cv::fillConvexPoly(painted, relativeTo(box.tl(), points), color);
  cv::addWeighted(area, 1 - alpha, painted, alpha, 0, area);
}

void VisualEffects::highlightCorners(cv::Mat& image, const std::vector<cv::Point2f>& points,
                                     const cv::Scalar& color) {
  for (const cv::Point2f& point : points) cv::circle(image, point, kDotRadius, color, cv::FILLED);
}

void VisualEffects::highlightMirc(cv::Mat& image, cv::Point2f start, cv::Point2f end) {
  cv::line(image, start, end, {0, 0, 255, 0}, kCodeLineThickness);
}

void VisualEffects::highlightRectangle(cv::Mat& image, const std::vector<cv::Point2f>& corners,
                                       const cv::Scalar& color, int thickness, bool dashed,
                                       double phase) {
  const bool hasRoomForDashes = image.cols >= kDashesPerImageWidth;
  for (size_t i = 0; i < corners.size(); ++i) {
    const cv::Point from = corners[i], to = corners[(i + 1) % corners.size()];
    if (dashed && hasRoomForDashes) {
      drawDashedLine(image, from, to, color, thickness, phase);
    } else {
      cv::line(image, from, to, color, thickness, cv::LINE_AA);
    }
  }
}

void VisualEffects::highlightRectangle(cv::Mat& image, const cv::RotatedRect& rectangle,
                                       const cv::Scalar& color, int thickness, bool dashed,
                                       double phase) {
  highlightRectangle(image, cornersOf(rectangle), color, thickness, dashed, phase);
}

}  // namespace tavex::vel::machine_vision
