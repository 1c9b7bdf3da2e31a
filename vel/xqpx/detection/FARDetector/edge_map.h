// The two steps that turn one plane of a side box into one straight edge: an edge map whose
// thresholds follow the plane's mean gradient, and a line transform restricted to the expected
// direction, in which only pixels whose gradient points that way vote.
//
// Both keep no state and may run on several threads at once. Their failures are the matrix
// library's errors.
#pragma once

#include <opencv2/core/mat.hpp>

#include "vel/xqpx/detection/FARDetector/edge.h"

namespace tavex::vel::xqpx::detection::detail::far {

// A map of the plane's size, 255 on edges; dx and dy are the plane's 16-bit derivatives. The
// thresholds are the mean L1 gradient and three times it.
cv::Mat adaptiveCanny(cv::Mat& plane, cv::Mat& dx, cv::Mat& dy);

// The strongest line within `angleDeviation` whole degrees of the orientation's direction, in
// the map's coordinates; not found unless it gathers more than a sixth of the longer side.
Edge hough(cv::Mat& edges, cv::Mat& dx, cv::Mat& dy, Edge::Orientation orientation,
           int angleDeviation);

}  // namespace tavex::vel::xqpx::detection::detail::far
