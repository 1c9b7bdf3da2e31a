/*
 * Splits the lightness of a small copy into dark and light with Otsu's method and keeps the dark
 * regions that are large and keep their area as a coarse polygon. For a document given by its
 * corners, the frame is first straightened and its rim cut off, then the same detection runs on
 * the result, and the outlines are projected back. Either way the stored outlines end in the
 * pixels of the frame passed in.
 */
#include "vel/machine_vision/quality/shadow_detector.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "vel/machine_vision/geometry/image_ops.h"

namespace tavex::vel::machine_vision {
namespace {

// A shadow has a simple shape: a coarse polygon keeps most of its area, which is not so for print.
constexpr double kOutlineTolerance = 0.2;  // Of the square root of the area.
constexpr double kMinAreaKept = 0.8;

// The rim of a straightened document may show the desk. Only a large one can spare it.
constexpr int kRimPixels = 5;
constexpr int kMinSideForRim = 301;

constexpr char kName[] = "ShadowDetector";
constexpr char kInvalidContour[] = "ShadowDetector: Invalid document contour.";

// The value channel of HSV is the largest of the three colours, so a strongly coloured area counts
// as light: pure blue has 255.
cv::Mat lightnessOf(const cv::Mat& image) {
  cv::Mat hsv, value;
  cv::cvtColor(image, hsv, cv::COLOR_BGR2HSV);
  cv::extractChannel(hsv, value, 2);
  return value;
}

// Keeps wild corners from asking for a huge straightened image.
Contour clampedNear(const cv::Mat& frame, Contour corners) {
  // For a 1000 x 800 frame both coordinates are held within -1000 to 2000, so no straightened side
  // exceeds about 4243 pixels.
  const auto reach = static_cast<float>(std::max(frame.rows, frame.cols));
  for (cv::Point2f& corner : corners) {
    corner = {std::clamp(corner.x, -reach, 2 * reach), std::clamp(corner.y, -reach, 2 * reach)};
  }
  return corners;
}

// Averages opposite sides, so the corners must run around the outline: a top of 400 and a bottom
// of 440 give a width of 420.
cv::Size2f straightenedSize(const Contour& corners) {
  const auto length = [&](int from, int to) {
    return static_cast<float>(cv::norm(corners[to] - corners[from]));
  };
  return {(length(0, 1) + length(3, 2)) / 2, (length(0, 3) + length(1, 2)) / 2};
}

}  // namespace

void ShadowDetector::configure(const Configuration& configuration, const std::wstring& prefix) {
  m_settings.scaledSize = configuration.getIntValue(prefix + L".ScaledSize");
  m_settings.minimumShadowAreaFraction =
      configuration.getFloatValue(prefix + L".MinimumShadowAreaFraction");
}

double ShadowDetector::scaleFor(const cv::Mat& frame) const {
  requireColor(frame, kName);
  const double scale = scaleToPixelCount(frame, m_settings.scaledSize);
  // Callers may divide by the result, since 0 never gets out.
  if (scale == 0) throw std::runtime_error("ShadowDetector: Invalid image size.");
  return scale;
}

int ShadowDetector::averageLightness(const cv::Mat& frame) const {
  const cv::Mat lightness = lightnessOf(scaled(frame, scaleFor(frame)));
  return static_cast<int>(cv::sum(lightness)[0] / static_cast<double>(lightness.total()));
}

double ShadowDetector::detectShadows(const cv::Mat& frame) {
  const double scale = scaleFor(frame);
  cv::Mat dark;
  // Otsu's method picks the threshold itself and the 0 is ignored. Inverted, because findContours
  // traces the non-zero pixels, here the dark ones.
  cv::threshold(lightnessOf(scaled(frame, scale)), dark, 0, 255,
                cv::THRESH_BINARY_INV | cv::THRESH_OTSU);
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(dark, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);

  // Cleared up front, so that a frame without shadows does not keep the outlines of the one
  // before.
  m_findings.clear();
  double shadowArea = 0;
  for (const std::vector<cv::Point>& contour : contours) {
    const double area = cv::contourArea(contour);
    if (area < m_settings.scaledSize * m_settings.minimumShadowAreaFraction) continue;
    std::vector<cv::Point> polygon;
    // An area of 10000 allows a deviation of 20 pixels, and the polygon must keep 8000. A strip of
    // 200 x 2 allows 4, more than its width, so it collapses and is dropped.
    cv::approxPolyDP(contour, polygon, kOutlineTolerance * std::sqrt(area), /*closed=*/true);
    if (cv::contourArea(polygon) < kMinAreaKept * area) continue;
    m_findings.push_back(unscaled(polygon, scale));
    shadowArea += area;
  }
  return shadowArea / static_cast<double>(dark.total());
}

double ShadowDetector::detectShadows(const cv::Mat& frame, const Contour& quadrilateral) {
  requireColor(frame, kName);
  if (quadrilateral.size() != 4) throw std::runtime_error(kInvalidContour);
  const Contour corners = clampedNear(frame, quadrilateral);
  const cv::Size2f size = straightenedSize(corners);
  const cv::Size pixels = truncated(cv::Point2d(size.width, size.height));
  if (pixels.empty()) throw std::runtime_error(kInvalidContour);

  // Pixel centres run from 0 to the size less one: the last column of a width of 400 is 399.
  const Contour straightCorners = cornersOfSize(size - cv::Size2f(1, 1));
  cv::Mat document;
  cv::warpPerspective(frame, document, cv::getPerspectiveTransform(corners, straightCorners),
                      pixels);
  const int rim = std::min(pixels.width, pixels.height) >= kMinSideForRim ? kRimPixels : 0;
  // A document of 301 x 400 shrinks to 291 x 390, while one of 300 x 400 stays whole.
  const cv::Rect inner(rim, rim, pixels.width - 2 * rim, pixels.height - 2 * rim);
  // Fills the findings in pixels of the trimmed document, and the share relates to that part
  // alone.
  const double share = detectShadows(document(inner));

  const cv::Mat toFrame = cv::getPerspectiveTransform(straightCorners, corners);
  for (Contour& shadow : m_findings) {
    // The rim is measured in straightened pixels, so it must be added before the projection: (0,
    // 0) becomes (5, 5) first.
    for (cv::Point2f& point : shadow) point += cv::Point2f(inner.tl());
    cv::perspectiveTransform(shadow, shadow, toFrame);
  }
  return share;
}

}  // namespace tavex::vel::machine_vision
