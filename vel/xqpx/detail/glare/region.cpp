/*
 * Bounds-checks a rectangle, then returns a view of the image.
 */
#include "vel/xqpx/detail/glare/region.h"

#include <cstdint>

#include <opencv2/core.hpp>

namespace tavex::vel::xqpx::detail {

cv::Mat regionOf(const cv::Mat& image, const cv::Rect& roi) {
  // For x 2147483647 and width 1 the end is 2147483648, too large for int.
  const std::int64_t right = std::int64_t{roi.x} + roi.width;
  const std::int64_t bottom = std::int64_t{roi.y} + roi.height;
  CV_Assert(0 <= roi.x && 0 <= roi.width && right <= image.cols && 0 <= roi.y && 0 <= roi.height &&
            bottom <= image.rows);
  return image(roi);
}

}  // namespace tavex::vel::xqpx::detail
