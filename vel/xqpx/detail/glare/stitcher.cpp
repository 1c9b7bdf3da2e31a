/*
 * Holds the steps the stitchers share: fillRecord turns a shot into a record, registration matches
 * two records and vets the homography between them, and warped and documentMask supply what the
 * pixel comparison needs. Both records must be filled before registration, which works from their
 * descriptors and keypoints. The two matched lists run in parallel, entry i of one belonging to
 * entry i of the other. A failed registration is reported by a message and an empty optional, not
 * by an exception.
 */
#include "vel/xqpx/detail/glare/stitcher.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "numeric/scalar.h"
#include "vel/xqpx/detail/glare/region.h"

namespace tavex::vel::xqpx::detail {
namespace {

// ORB, as tuned for phone-sized shots.
constexpr int kMaxFeatures = 3000;
constexpr float kScaleFactor = 1.2f;
// With a factor of 1.2 the last level is 1.2^7, about 3.6 times, smaller than the first.
constexpr int kLevels = 8;
constexpr int kEdgeThreshold = 31;
constexpr int kFirstLevel = 0;
// Two-point comparisons give one bit each, which is what the matcher's NORM_HAMMING counts; 3 or 4
// would need NORM_HAMMING2.
constexpr int kWtaK = 2;
constexpr int kPatchSize = 31;
constexpr int kFastThreshold = 20;

constexpr float kKeptMatchShare = 0.25f;
constexpr size_t kFewestMatches = 4;
constexpr float kSmallestDeterminant = 0.05f;
constexpr double kLargestDeterminant = 100;
constexpr double kAreaTolerance = 0.5;

constexpr double kReprojectionThreshold = 3.0;  // pixels
constexpr int kRansacIterations = 2000;
constexpr double kRansacConfidence = 0.995;

void detectFeatures(StitcherData& data) {
  const cv::Ptr<cv::ORB> orb =
      cv::ORB::create(kMaxFeatures, kScaleFactor, kLevels, kEdgeThreshold, kFirstLevel, kWtaK,
                      cv::ORB::HARRIS_SCORE, kPatchSize, kFastThreshold);
  orb->detectAndCompute(regionOf(data.grey, data.region), cv::noArray(), data.keypoints,
                        data.descriptors);
  // ORB saw only the sub-matrix, so its positions start at the region's corner: (5, 7) in a region
  // at (100, 50) becomes (105, 57).
  for (cv::KeyPoint& keypoint : data.keypoints) keypoint.pt += cv::Point2f(data.region.tl());
}

}  // namespace

void StitcherData::clean() { *this = StitcherData(); }

void PreImageStitcher::boundsToTargetFrame(const Bounds& bounds, cv::Rect& region) {
  float left = std::numeric_limits<float>::max(), top = left;
  // lowest(), not min(), which for float is the smallest positive number and would hide negative
  // corners.
  float right = std::numeric_limits<float>::lowest(), bottom = right;
  for (const cv::Point2f& corner : bounds.corners) {
    left = std::min(left, corner.x);
    top = std::min(top, corner.y);
    right = std::max(right, corner.x);
    bottom = std::max(bottom, corner.y);
  }
  // Saturated at a billion, far beyond any shot, so that the box's ends are ints too.
  region.x = numeric::truncate(left);
  region.y = numeric::truncate(top);
  // Measured from the truncated left edge: corners from 10.7 to 20.2 give x 10 and width 10, where
  // 20.2 - 10.7 would give 9.
  region.width = numeric::truncate(right - static_cast<float>(region.x));
  region.height = numeric::truncate(bottom - static_cast<float>(region.y));
}

void PreImageStitcher::updateStitcherResult(StitcherResult& result, const std::string& message) {
  result.message = message;
}

void PreImageStitcher::updateStitcherResult(StitcherResult& result, const std::string& message,
                                            const cv::Mat& image) {
  result.message = message;
  result.image = image;
}

void PreImageStitcher::findFeatures(StitcherData& data) { detectFeatures(data); }

std::vector<cv::Point> PreImageStitcher::roundedCorners(std::span<const cv::Point2f> corners) {
  std::vector<cv::Point> rounded;
  for (const cv::Point2f& corner : corners) {
    rounded.emplace_back(static_cast<int>(std::lround(corner.x)),
                         static_cast<int>(std::lround(corner.y)));
  }
  return rounded;
}

std::optional<cv::Mat> PreImageStitcher::registration(StitcherData& first, StitcherData& second,
                                                      Onto onto, StitcherResult& result) {
  if (!matchFeatures(first, second)) {
    updateStitcherResult(result, "No Match Features Found");
    return std::nullopt;
  }
  // The homography takes moving coordinates to fixed ones, so the point lists must be passed in
  // that order.
  const StitcherData& moving = onto == Onto::First ? second : first;
  const StitcherData& fixed = onto == Onto::First ? first : second;
  cv::Mat homography = homographyBetween(moving.matched, fixed.matched);
  if (!examineHomography(homography, fixed.region)) {
    updateStitcherResult(result, "Not Applicable Homography");
    return std::nullopt;
  }
  return homography;
}

void PreImageStitcher::fillRecord(const ImageData& image, StitcherData& data) {
  data.image = image.image;
  switch (image.image.channels()) {
    case 1:
      // Shares the shot's pixels, so writing to grey would change the caller's picture.
      data.grey = image.image;
      break;
    case 3:
      cv::cvtColor(image.image, data.grey, cv::COLOR_BGR2GRAY);
      break;
    case 4:
      cv::cvtColor(image.image, data.grey, cv::COLOR_BGRA2GRAY);
      break;
    default:
      // A fresh record then keeps empty descriptors, and matchFeatures turns it down.
      return;
  }
  boundsToTargetFrame(image.bounds, data.region);
  // Bounds whose corners coincide, such as all zeros, mean the whole shot; this also keeps the
  // area examineHomography divides by from being 0.
  if (data.region.width == 0 || data.region.height == 0) {
    data.region = cv::Rect(0, 0, image.image.cols, image.image.rows);
  }
  detectFeatures(data);
}

bool PreImageStitcher::matchFeatures(StitcherData& first, StitcherData& second) {
  first.matched.clear();
  second.matched.clear();
  if (first.descriptors.empty() || second.descriptors.empty()) return false;
  std::vector<cv::DMatch> matches;
  // Cross-checking keeps a pair only if each descriptor is the other's nearest, so no keypoint is
  // used twice.
  cv::BFMatcher(cv::NORM_HAMMING, true).match(first.descriptors, second.descriptors, matches);
  // Matches compare by distance, so the closest come first and the cut below drops the worst.
  std::sort(matches.begin(), matches.end());
  // Rounded down: 16 matches keep 4, just enough for a homography, while 15 keep 3 and fail.
  const auto kept = static_cast<size_t>(static_cast<float>(matches.size()) * kKeptMatchShare);
  if (kept < kFewestMatches) return false;
  for (size_t i = 0; i < kept; ++i) {
    first.matched.push_back(first.keypoints[matches[i].queryIdx].pt);
    second.matched.push_back(second.keypoints[matches[i].trainIdx].pt);
  }
  return true;
}

bool PreImageStitcher::examineHomography(cv::Mat homography, cv::Rect region) {
  // homographyBetween gives an empty matrix for too few pairs, and findHomography does when it
  // finds no model.
  if (homography.empty()) return false;
  const double determinant = std::abs(cv::determinant(homography));
  // Written as a negated range so that a NaN determinant is refused too.
  if (!(determinant > kSmallestDeterminant && determinant < kLargestDeterminant)) return false;
  const std::vector<cv::Point2f> corners = {
      cv::Point2f(region.x, region.y), cv::Point2f(region.x + region.width, region.y),
      cv::Point2f(region.x + region.width, region.y + region.height),
      cv::Point2f(region.x, region.y + region.height)};
  std::vector<cv::Point2f> mapped;
  cv::perspectiveTransform(corners, mapped, homography);
  if (!cv::isContourConvex(mapped)) return false;
  const double area = std::abs(cv::contourArea(mapped));
  // For a region of 200 by 100, mapped areas between 10000 and 30000 pass, ends excluded. The cast
  // keeps the product out of int, which a large region could overflow.
  return std::abs(1 - area / (double(region.width) * region.height)) < kAreaTolerance;
}

cv::Mat PreImageStitcher::homographyBetween(const std::vector<cv::Point2f>& from,
                                            const std::vector<cv::Point2f>& to) {
  if (from.size() < 4 || to.size() != from.size()) return {};
  // Pairs that land more than 3 pixels off count as outliers and do not shape the result.
  return cv::findHomography(from, to, cv::RANSAC, kReprojectionThreshold, cv::noArray(),
                            kRansacIterations, kRansacConfidence);
}

cv::Mat PreImageStitcher::warped(const cv::Mat& source, const cv::Mat& homography, cv::Size size) {
  cv::Mat result;
  cv::warpPerspective(source, result, homography, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                      cv::Scalar());
  return result;
}

cv::Mat PreImageStitcher::documentMask(const StitcherData& data) {
  cv::Mat mask = cv::Mat::zeros(data.image.size(), CV_8UC1);
  if (data.corners.size() == 4) {
    std::vector<cv::Point> hull;
    // The hull puts the corners in order round the outline, so corners listed crosswise still fill
    // the whole shape; fillConvexPoly needs a convex outline.
    cv::convexHull(data.corners, hull);
    cv::fillConvexPoly(mask, hull, cv::Scalar(255), cv::LINE_8);
  } else {
    // Clipped to the picture, since a view reaching outside it would raise an error.
    mask(data.region & cv::Rect(0, 0, mask.cols, mask.rows)).setTo(255);
  }
  return mask;
}

}  // namespace tavex::vel::xqpx::detail
