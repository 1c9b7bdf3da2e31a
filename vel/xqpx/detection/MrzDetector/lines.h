// Character boxes into text lines, and the slope of one line: the MRZ candidate search's own
// grouping. Boxes are in image coordinates, y downwards; `horizontal` is false for text turned a
// quarter, whose lines are columns.
#pragma once

#include <vector>

#include <opencv2/core/types.hpp>

namespace tavex::vel::machine_vision_UTIL {

class Lines {
 public:
  // The value of a slope that could not be fitted.
  static constexpr double kNoSkew = -10000;

  // Boxes join when either continues the other along the reading direction at a similar size;
  // lines are the chains of such joins, in the order their first box comes in the input, each
  // with its boxes in input order. Quadratic in the number of boxes.
  static std::vector<std::vector<cv::Rect>> clusterLines(const std::vector<cv::Rect>& boxes,
                                                         bool horizontal);
  // The least-squares slope of the box centres, dy/dx (dx/dy for columns), or kNoSkew.
  static double estimateSkews(const std::vector<cv::Rect>& boxes, bool horizontal);
};

}  // namespace tavex::vel::machine_vision_UTIL
