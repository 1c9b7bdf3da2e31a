/*
 * Fits a rotated rectangle around the longest straight edges of a picture. process() makes a grey
 * copy, shrunk if needed, edgeMask() binarises its gradient and longestSegmentEnds() turns the
 * mask into points. The smallest rectangle around those points, scaled back to the input's pixels,
 * becomes the boundary in m_document. The confidences are constants, so they do not tell whether a
 * segment was found.
 */
#include "vel/xqpx/detection/ExampleDetector/example_detector_detail.h"

#include <algorithm>
#include <numbers>

#include <opencv2/imgproc.hpp>

namespace tavex::vel::xqpx::detection::detail {
namespace {

constexpr double kHoughDistanceStep = 1;  // pixels
constexpr double kHoughAngleStep = std::numbers::pi / 180;
constexpr int kHoughVotes = 80;
constexpr double kMinSegmentLength = 30;  // pixels
constexpr double kMaxSegmentGap = 10;     // pixels
constexpr float kEdgeConfidence = 1.0f;
constexpr float kDocumentConfidence = 1.0f;
const std::wstring kResultName = L"ExampleDocumentDetector";

// The gradient magnitude |dx| + |dy| of the grey picture, stretched to 8 bits and binarised.
cv::Mat edgeMask(const cv::Mat& grey, int kernelSize) {
  cv::Mat dx, dy;
  // The derivatives are signed: an 8-bit result would clip the slopes from bright to dark to 0 and
  // lose those edges.
  cv::Sobel(grey, dx, CV_16S, 1, 0, kernelSize);
  cv::Sobel(grey, dy, CV_16S, 0, 1, kernelSize);
  cv::Mat gradient = cv::abs(dx) + cv::abs(dy);
  double low = 0, high = 0;
  cv::minMaxLoc(gradient, &low, &high);
  cv::Mat stretched;
  const double range = high - low;
  // Maps low to 0 and high to 255. With low 20 and high 530 the factor is 0.5 and the offset -10,
  // so 20 gives 0 and 530 gives 255.
  gradient.convertTo(stretched, CV_8U, 255 / range, -255 * low / range);
  cv::Mat mask;
  // Otsu's method takes the threshold from the histogram, so the 0 passed here is ignored.
  cv::threshold(stretched, mask, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
  return mask;
}

// The end points of the longest segments, at most `count` of them.
std::vector<cv::Point2f> longestSegmentEnds(const cv::Mat& mask, int count) {
  std::vector<cv::Vec4i> segments;
  cv::HoughLinesP(mask, segments, kHoughDistanceStep, kHoughAngleStep, kHoughVotes,
                  kMinSegmentLength, kMaxSegmentGap);
  // Squares order the segments just as lengths would, without a root.
  const auto squaredLength = [](const cv::Vec4i& s) {
    const int dx = s[2] - s[0], dy = s[3] - s[1];
    return dx * dx + dy * dy;
  };
  // Segments of equal length keep the order in which the transform gave them, so the cut below is
  // repeatable.
  std::stable_sort(segments.begin(), segments.end(), [&](const cv::Vec4i& a, const cv::Vec4i& b) {
    return squaredLength(a) > squaredLength(b);
  });
  // A negative count keeps nothing, and a count above the number of segments keeps them all, never
  // adding blank ones.
  segments.resize(std::min<size_t>(segments.size(), std::max(count, 0)));
  std::vector<cv::Point2f> ends;
  for (const cv::Vec4i& s : segments) {
    ends.emplace_back(s[0], s[1]);
    ends.emplace_back(s[2], s[3]);
  }
  return ends;
}

}  // namespace

void ExampleDetectorDetailConfig::configure(const configuration::Configuration& configuration,
                                            const std::wstring& prefix) {
  publicConfig.configure(configuration, prefix);
  configuration.tryGetIntValue(prefix + L".KernelSize", kernelSize);
  configuration.tryGetIntValue(prefix + L".NumberOfEdgeSegments", numberOfEdgeSegments);
  configuration.tryGetWStringValue(prefix + L".DetectorType", detectorType);
}

void ExampleDetectorDetail::process(const QpxImage& image) {
  checkConfiguration(m_config.publicConfig.IsValid(), m_config.detectorType,
                     ExampleDetector::DETECTOR_NAME);
  const cv::Mat& pixels = image.detail().mat;
  cv::Mat grey;
  cv::cvtColor(pixels, grey, cv::COLOR_BGR2GRAY);
  // Only shrinks: 4000 x 3000 with scaleToWH 1024 gives 0.256 and a picture of 1024 x 768, while
  // 800 x 600 stays at 1.
  const double scale =
      std::min(1.0, double(m_config.publicConfig.scaleToWH) / std::max(grey.rows, grey.cols));
  cv::resize(grey, grey, cv::Size(), scale, scale, cv::INTER_LINEAR);

  const std::vector<cv::Point2f> ends =
      longestSegmentEnds(edgeMask(grey, m_config.kernelSize), m_config.numberOfEdgeSegments);
  // No segment gives an empty rectangle, whose corners are all (0, 0).
  cv::Point2f corners[4] = {};
  if (!ends.empty()) cv::minAreaRect(ends).points(corners);
  std::vector<cv::Point2f> boundary;
  // Dividing undoes the shrinking: at scale 0.256 a corner at x = 512 returns to x = 2000.
  for (const cv::Point2f& corner : corners) boundary.push_back(corner / scale);
  m_document =
      Document(kResultName, DocumentBoundary(std::move(boundary), std::vector(4, kEdgeConfidence)),
               DocumentLandmark(), kDocumentConfidence);
}

}  // namespace tavex::vel::xqpx::detection::detail
