/*
 * Aligns the second shot with the first in two warps, one from matched features and one from
 * tracked grid points, then compares the grey pictures pixel by pixel. The records must be filled
 * by processtoStitcherData before stitchData reads their grey pictures, regions, corners and
 * features. A validity plane goes through the same warps as the picture, so that the black border
 * they bring in is not taken for darker document. If registration fails, the result carries a
 * message and no picture.
 */
#include "vel/xqpx/detail/glare/improved_stitcher.h"

#include <cfloat>
#include <cmath>

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace tavex::vel::xqpx::detail {
namespace {

// About half the flow window's side, so the windows of neighbouring points overlap by 32 pixels.
constexpr int kGridSpacing = 33;  // pixels
const cv::Size kFlowWindow(65, 65);
// The highest pyramid level, counted from 0: up to four pictures, the smallest at an eighth of the
// size.
constexpr int kFlowLevels = 3;
constexpr int kFlowIterations = 30;
constexpr double kFlowMovement = 0.01;
// Points on patches with too little texture fall below this and come back with status 0.
constexpr double kFlowMinEigenvalue = 1e-4;
constexpr int kGlareContrast = 25;  // grey levels

// The grid points inside the first shot's region, x outer and y inner.
std::vector<cv::Point2f> gridPoints(const StitcherData& first) {
  cv::Mat mask = cv::Mat::zeros(first.image.size(), CV_8UC1);
  mask(first.region & cv::Rect(0, 0, mask.cols, mask.rows)).setTo(255);
  std::vector<cv::Point2f> points;
  for (int x = 0; x < mask.cols; x += kGridSpacing) {
    for (int y = 0; y < mask.rows; y += kGridSpacing) {
      if (mask.at<uint8_t>(y, x) != 0) points.emplace_back(static_cast<float>(x), float(y));
    }
  }
  return points;
}

}  // namespace

void PixelByPixelComparisonImprovedStitcher::imagetoStitcherData(ImageData& image,
                                                                 StitcherData& data) {
  fillRecord(image, data);
  if (data.grey.empty()) return;
  data.corners.clear();
  // A single coordinate of 0, as in (0, 12), leaves the corners empty, and documentMask then falls
  // back to the region.
  const bool noZero = std::all_of(image.bounds.corners.begin(), image.bounds.corners.end(),
                                  [](cv::Point2f p) { return p.x != 0 && p.y != 0; });
  if (noZero) data.corners = roundedCorners(image.bounds.corners);
}

void PixelByPixelComparisonImprovedStitcher::processtoStitcherData(
    std::vector<ImageData>& images, std::vector<StitcherData>& data) {
  imagetoStitcherData(images.at(0), data.at(0));
  imagetoStitcherData(images.at(1), data.at(1));
}

StitcherResult PixelByPixelComparisonImprovedStitcher::stitchData(StitcherData& first,
                                                                  StitcherData& second) {
  StitcherResult result;
  const std::optional<cv::Mat> found = registration(first, second, Onto::First, result);
  if (!found) return result;
  const cv::Mat& homography = *found;
  // Registered copies: the caller's shots stay as they were, and a grey shot, whose grey picture
  // is the shot itself, is warped once.
  const cv::Size size = first.image.size();
  cv::Mat image = second.image, grey = second.grey;
  // Ones suffice: 255 & 1 is 1, and the subtraction's mask counts whatever is not 0.
  cv::Mat valid(second.image.size(), CV_8UC1, cv::Scalar(1));
  if (std::abs(cv::determinant(homography)) > DBL_EPSILON) {
    image = warped(image, homography, size);
    grey = warped(grey, homography, size);
    valid = warped(valid, homography, size);
  }

  std::vector<cv::Point2f> grid = gridPoints(first), tracked;
  std::vector<uint8_t> status;
  std::vector<float> errors;
  cv::calcOpticalFlowPyrLK(first.grey, grey, grid, tracked, status, errors, kFlowWindow,
                           kFlowLevels,
                           cv::TermCriteria(cv::TermCriteria::COUNT | cv::TermCriteria::EPS,
                                            kFlowIterations, kFlowMovement),
                           0, kFlowMinEigenvalue);
  std::vector<cv::Point2f> from, to;
  for (size_t i = 0; i < grid.size(); ++i) {
    if (status[i] == 0) continue;
    // From the registered second shot to the first, the direction in which the second is warped
    // again below.
    from.push_back(tracked[i]);
    to.push_back(grid[i]);
  }
  const cv::Mat refinement = homographyBetween(from, to);
  image = warped(image, refinement, size);
  grey = warped(grey, refinement, size);
  valid = warped(valid, refinement, size);

  const cv::Mat mask = documentMask(first) & valid;
  cv::Mat difference = cv::Mat::zeros(size, CV_8UC1);
  // Saturates at 0 where the second shot is brighter; outside the mask the zeros set above remain.
  cv::subtract(first.grey, grey, difference, mask);
  cv::Mat glare;
  // Both ends are included: 200 against 175 is replaced, 200 against 176 is kept.
  cv::inRange(difference, kGlareContrast, 255, glare);
  cv::Mat stitched = first.image.clone();
  image.copyTo(stitched, glare);
  updateStitcherResult(result, "", stitched);
  return result;
}

}  // namespace tavex::vel::xqpx::detail
