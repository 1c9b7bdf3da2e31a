/*
 * Measures glare on a small grey copy: a histogram gives the level that separates the brightest
 * pixels, and the regions above it are dilated, outlined and filtered by area. Each detection
 * replaces the stored regions, which are held both in frame pixels, for drawing and darkening, and
 * in small-copy pixels, for measuring a quadrilateral. Both forms and the scale belong to the last
 * frame, so later calls must concern that frame.
 */
#include "vel/machine_vision/quality/glare_detector.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

#include "numeric/scalar.h"
#include "vel/machine_vision/geometry/image_ops.h"

namespace tavex::vel::machine_vision {
namespace {

constexpr int kWhite = 255;

}  // namespace

int findGlareIntensity(const cv::Mat& gray, double fraction, int minimum, cv::Mat& histogram) {
  // The upper bound of a histogram range is exclusive, which is what leaves out the pixels at 255.
  // The bin numbers still equal the grey levels from 0 to 254.
  cv::calcHist(std::vector{gray}, {0}, cv::noArray(), histogram, {kWhite + 1}, {0, kWhite});
  int wanted = numeric::truncate(gray.cols * (gray.rows * fraction));
  // No 8-bit pixel is above 255, so this answer means no glare.
  if (wanted <= 0 || minimum >= kWhite) return kWhite;
  // Walks down until enough pixels are passed. With 100 wanted, 40 at 254 and 70 at 253, the count
  // goes 60, then -10, and 252 is returned, so that a strict "brighter than" takes in both levels.
  // The test against 0 protects the index when the minimum is negative.
  for (int level = kWhite; level > minimum && level >= 0; --level) {
    wanted -= static_cast<int>(histogram.at<float>(level));
    if (wanted <= 0) return level - 1;
  }
  return minimum;
}

void GlareDetector::configure(const Configuration& configuration, const std::wstring& prefix) {
  m_settings.intensityFraction = configuration.getFloatValue(prefix + L".IntensityFraction");
  m_settings.intensityThreshold = configuration.getIntValue(prefix + L".IntensityThreshold");
  m_settings.minimumGlareAreaFraction =
      configuration.getFloatValue(prefix + L".MinimumGlareAreaFraction");
  m_settings.numberOfTiles = configuration.getIntValue(prefix + L".NumberOfTiles");
}

double GlareDetector::detectGlare(const cv::Mat& frame) {
  cv::Mat gray;
  cv::cvtColor(frame, gray, cv::COLOR_BGR2GRAY);
  GlareRegions regions;
  // With 64 tiles, a 1920 x 1080 frame is scaled by 64 / 1080 to about 114 x 64.
  regions.scale = static_cast<double>(m_settings.numberOfTiles) / std::min(frame.rows, frame.cols);
  gray = scaled(gray, regions.scale);

  cv::Mat histogram, bright;
  const int level = findGlareIntensity(gray, m_settings.intensityFraction,
                                       m_settings.intensityThreshold, histogram);
  cv::threshold(gray, bright, level, kWhite, cv::THRESH_BINARY);
  // Joins near neighbours and gives small spots an area: contourArea measures through the pixel
  // centres, so a lone pixel has 0, but the 3 x 3 block grown from it has 4.
  cv::dilate(bright, bright, cv::noArray());

  // Outer contours only: a hole's area is already part of the region around it.
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(bright, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
  const double minimumArea = gray.cols * (gray.rows * m_settings.minimumGlareAreaFraction);
  double glareArea = 0;
  for (std::vector<cv::Point>& contour : contours) {
    const double area = cv::contourArea(contour);
    if (area < minimumArea) continue;
    glareArea += area;
    // Has to come before the move below, which empties the contour.
    regions.inFrame.push_back(unscaled(contour, regions.scale));
    regions.inSmallCopy.push_back(std::move(contour));
  }
  m_findings = std::move(regions);
  return glareArea / static_cast<double>(gray.total());
}

double GlareDetector::getGlareFraction(const std::vector<cv::Point2f>& quadrilateral) const {
  std::vector<cv::Point> corners;
  for (const cv::Point2f& corner : quadrilateral) {
    corners.push_back(truncated(cv::Point2d(corner) * m_findings.scale));
  }
  const cv::Rect box = spanOf(corners);
  if (box.empty()) return 0;

  // The mask covers just the quadrilateral's box, so corners and regions are shifted by the box's
  // origin before they are filled.
  cv::Mat mask = cv::Mat::zeros(box.size(), CV_8UC1);
  cv::fillConvexPoly(mask, relativeTo(box.tl(), corners), kWhite);
  const double inside = cv::countNonZero(mask);
  if (inside == 0) return 0;
  // Regions are erased from the filled quadrilateral, so pixels shared by two regions count once.
  // If 150 of 200 pixels remain, the result is 0.25.
  for (const std::vector<cv::Point>& region : m_findings.inSmallCopy) {
    cv::fillConvexPoly(mask, relativeTo(box.tl(), region), 0);
  }
  return (inside - cv::countNonZero(mask)) / inside;
}

void GlareDetector::removeGlare(cv::Mat& frame) const {
  cv::Mat glare = cv::Mat::zeros(frame.size(), CV_8UC1);
  for (const Contour& region : m_findings.inFrame) {
    cv::fillConvexPoly(glare, truncated(region), kWhite);
  }
  // All regions go into one mask first, so a pixel in two of them is halved once, not twice.
  cv::Mat halved;
  frame.convertTo(halved, -1, 0.5);
  halved.copyTo(frame, glare);
}

}  // namespace tavex::vel::machine_vision
