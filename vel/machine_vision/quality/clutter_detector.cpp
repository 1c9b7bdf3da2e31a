/*
 * Shrinks a colour frame to a set pixel count, turns it grey, lets OpenCV's line segment detector
 * search it, and keeps and counts the long segments. They replace those of the frame before, and
 * the drawing reads them back without scaling, so it needs an earlier detection and an image of
 * the small copy's size.
 */
#include "vel/machine_vision/quality/clutter_detector.h"

#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "vel/machine_vision/geometry/image_ops.h"

namespace tavex::vel::machine_vision {
namespace {

cv::Point2f startOf(const cv::Vec4f& segment) { return {segment[0], segment[1]}; }
cv::Point2f endOf(const cv::Vec4f& segment) { return {segment[2], segment[3]}; }

// Fractions are cut, not rounded: a segment from (0, 0) to (50.9, 0) measures 50, so a minimum of
// 50 drops it.
int wholeLength(const cv::Vec4f& segment) {
  return static_cast<int>(cv::norm(truncated(startOf(segment) - endOf(segment))));
}

}  // namespace

void ClutterDetector::configure(const Configuration& configuration, const std::wstring& prefix) {
  configuration.tryGetIntValue(prefix + L".ScaledSize", m_settings.scaledSize);
  configuration.tryGetIntValue(prefix + L".MinimumLineSegmentLength",
                               m_settings.minimumLineSegmentLength);
  // Held in 64 bits so that the square below cannot overflow: 50000 squared is already beyond a
  // 32-bit int.
  const int64_t length = m_settings.minimumLineSegmentLength;
  if (length <= 10) {
    throw std::runtime_error("ClutterDetector: Minimum line segment length must be > 10.");
  }
  // The small copy must have room for a square on the minimum length: 2500 pixels for 50.
  if (m_settings.scaledSize < length * length) {
    throw std::runtime_error("ClutterDetector: Scaled size is too small.");
  }
}

int ClutterDetector::detectClutter(const cv::Mat& frame) {
  requireColor(frame, "ClutterDetector");
  cv::Mat gray;
  cv::cvtColor(scaled(frame, scaleToPixelCount(frame, m_settings.scaledSize)), gray,
               cv::COLOR_BGR2GRAY);
  std::vector<cv::Vec4f> segments;
  cv::createLineSegmentDetector(cv::LSD_REFINE_STD)->detect(gray, segments);
  std::erase_if(segments, [&](const cv::Vec4f& segment) {
    return wholeLength(segment) <= m_settings.minimumLineSegmentLength;
  });
  m_findings = std::move(segments);
  return static_cast<int>(m_findings.size());
}

void ClutterDetector::adornFrame(cv::Mat& image) const {
  for (const cv::Vec4f& segment : m_findings) {
    cv::line(image, truncated(startOf(segment)), truncated(endOf(segment)), kFindingColor);
  }
}

}  // namespace tavex::vel::machine_vision
