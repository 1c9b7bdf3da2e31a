// Edge images from the colour gradient, which is measured once for all four sides.
#pragma once

#include "vel/machine_vision/detectors/outline/side_scan.h"

namespace tavex::vel::machine_vision {

class GradientEdges {
 public:
  // The gradient of a cell compares pixels `half` (at least 1) either way of it. It counts for a
  // side when its part along that side is at most `orientationThreshold` of its part across.
  GradientEdges(const cv::Mat& frame, cv::Size grid, int step, int half,
                double orientationThreshold);

  // Marks the cells whose gradient exceeds `contrastThreshold`, the corridor's strongest being 255.
  // The corridor is level or upright, and includes both of its ends.
  void mark(Side side, Corridor corridor, double contrastThreshold, cv::Mat& edges) const;

 private:
  int m_step;
  cv::Mat1f m_acrossLevel;  // The gradients that count for the top and bottom sides, else 0.
  cv::Mat1f m_acrossUpright;
};

}  // namespace tavex::vel::machine_vision
