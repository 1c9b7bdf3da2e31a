// Turns the outline of a segmented document into four straight sides and their corners.
#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <span>
#include <utility>

#include "vel/machine_vision/geometry/edge_points.h"

namespace tavex::vel::machine_vision {

class Fitting {
 public:
  // Whether a side may be supported by points that run on far past the corners at its ends.
  enum class CornerSupport { kUnchecked, kChecked };

  explicit Fitting(CornerSupport support = CornerSupport::kUnchecked) : m_support(support) {}

  // `points` are the (x, y) of a closed outline, the last equal to the first, inside an image of
  // that size. `tilt` is its turn in units of 45 degrees. False unless all four sides are found
  // and, when checked, each side's smooth points end within 200 pixels of its corners.
  bool fit(std::span<const std::pair<int, int>> points, int height, int width, float tilt);

  // An image has nothing to be fitted.
  bool fit(const cv::Mat&) { return true; }

  // Of the last fit that succeeded: top-left, bottom-left, bottom-right, top-right.
  const std::array<cv::Point2f, 4>& corners() const { return m_corners; }

  // Removes the smooth points within 5 columns of the left or the right side.
  static void edgePointFilter(std::span<edge_point> points, linear_side_type left,
                              linear_side_type right);

  // The flank of a strongly tilted document shows two sides, which meet in row `limit`. These
  // remove the smooth points above it on the left, and below it on the right.
  void edgePointFilterSplitLeft(std::span<edge_point> points, int limit) const;
  void edgePointFilterSplitRight(std::span<edge_point> points, int limit) const;

 private:
  bool isTilted() const;
  bool isSupportWithinCorners(const edges_struct& edges, const PerSide<double>& tubes,
                              const tetragon_sides_type& sides, const tetragon_type& corners) const;

  std::array<cv::Point2f, 4> m_corners{};
  float m_tilt = 0;
  CornerSupport m_support = CornerSupport::kUnchecked;
};

}  // namespace tavex::vel::machine_vision
