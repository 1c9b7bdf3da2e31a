// Whether a document's rectangle has stayed in place from one frame to the next.
#pragma once

#include <opencv2/core/types.hpp>

namespace tavex::vel::machine_vision {

// Compares area, centre, angle and corners. A rectangle without area is never steady.
bool isStableV2(const cv::RotatedRect& current, const cv::RotatedRect& previous);

// A looser test: the overlap is most of each rectangle.
bool isStable(const cv::RotatedRect& current, const cv::RotatedRect& previous);

}  // namespace tavex::vel::machine_vision
