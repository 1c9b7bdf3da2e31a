/*
 * Turns a plane's derivatives into an edge map whose two hysteresis thresholds follow the plane's
 * own contrast. The plane gives only its type and size; the edges come from dx and dy.
 */
#include <opencv2/imgproc.hpp>

#include "vel/xqpx/detection/FARDetector/edge_map.h"

namespace tavex::vel::xqpx::detection::detail::far {

cv::Mat adaptiveCanny(cv::Mat& plane, cv::Mat& dx, cv::Mat& dy) {
  if (plane.type() != CV_8UC1)
    cv::error(cv::Error::StsUnsupportedFormat, "", "canny", __FILE__, __LINE__);
  if (dx.size() != plane.size() || dy.size() != plane.size()) {
    cv::error(cv::Error::StsUnmatchedSizes, "", "canny", __FILE__, __LINE__);
  }
  // The product of the sides in 32 bits, as the thresholds have always been taken.
  const int pixels = plane.rows * plane.cols;
  const double meanGradient = (cv::norm(dx, cv::NORM_L1) + cv::norm(dy, cv::NORM_L1)) / pixels;
  // A mean of 200.5 gives 200 and 601.
  const int low = static_cast<int>(std::floor(std::min(meanGradient, 3 * meanGradient)));
  const int high = static_cast<int>(std::floor(std::max(meanGradient, 3 * meanGradient)));
  cv::Mat edges;
  // The last argument selects |dx| + |dy| as the magnitude, the same measure as the mean above.
  cv::Canny(dx, dy, edges, low, high, false);
  return edges;
}

}  // namespace tavex::vel::xqpx::detection::detail::far
