// Measures of a page's quadrilateral that the page detectors share: the white pixels inside it, its
// area, and the perspective crop of the page it bounds.
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace tavex::vel::xqpx::detection {

// True unless the point lies outside some edge of the convex polygon; points on an edge are
// inside. The polygon may wind either way.
bool isInConvexPolygon(const cv::Point2f& point, const std::vector<cv::Point2f>& polygon);

// The non-zero pixels of a one-channel 8-bit mask whose centres lie in the convex polygon (at
// least three corners). A polygon wholly outside the mask counts 0.
int countWhitePixels(const cv::Mat& mask, const std::vector<cv::Point2f>& polygon);

// The area of four corners p0..p3, in square pixels, as the triangles (p0, p1, p2) and (p0, p2, p3)
// by Heron's formula. A triangle of collinear corners counts 0, also where rounding would make its
// radicand negative.
double quadrilateralArea(const std::vector<cv::Point2f>& corners);

// The one expected short-over-long ratio among `aspectRatios`: `unique` is set when they hold
// exactly one value and it is positive. Otherwise the largest float.
float hasUniqueAspect(const std::vector<float>& aspectRatios, bool& unique);

// How a crop's long side is rounded before the expected ratio gives the short side.
enum class LongSideRounding {
  kAfterRatio,   // short = trunc(long * ratio), in double precision
  kBeforeRatio,  // short = trunc(trunc(long) * ratio), in single precision
};

// The upright size of the page bounded by `corners` (top-left, top-right, bottom-right,
// bottom-left): the longer of each pair of opposite sides, cut to whole pixels. With a positive
// `aspectRatio` the short side follows from the long one instead of being measured.
cv::Size cropSize(const std::vector<cv::Point2f>& corners, float aspectRatio,
                  LongSideRounding rounding);

// The page bounded by `corners` (in the order above), warped onto an upright image of `size`
// with bilinear interpolation. The corners go to (0, 0), (width, 0), (width, height), (0, height);
// what falls outside the image is black.
cv::Mat crop(const cv::Mat& image, const std::vector<cv::Point2f>& corners, cv::Size size);

}  // namespace tavex::vel::xqpx::detection
