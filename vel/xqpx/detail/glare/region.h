// The pixels of a caller's region of an image. The image library checks a region's ends in int,
// where a region that reaches far enough wraps round to inside the image and is then read; here
// the ends are checked in 64 bits first.
#pragma once

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

namespace tavex::vel::xqpx::detail {

// The sub-matrix inside `roi`, sharing the image's pixels. A region not wholly inside the image
// raises the image library's failed-condition error (-215), whose text names the roi.
cv::Mat regionOf(const cv::Mat& image, const cv::Rect& roi);

}  // namespace tavex::vel::xqpx::detail
