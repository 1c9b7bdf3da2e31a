// Edge images from the step in colour between each cell of the grid and its outer neighbour.
#pragma once

#include <optional>

#include "vel/machine_vision/detectors/outline/side_scan.h"

namespace tavex::vel::machine_vision {

// Where the colours of the grid's cells are read: blue, green and red bytes, with or without alpha.
struct CellColors {
  // From the frame itself. Samples `half` pixels either way along the side add half their steps.
  static CellColors sampled(const cv::Mat& frame, int step, int half);
  // From a copy of the frame that is reduced to the grid, whose size is then `roundedGrid`.
  static CellColors reduced(const cv::Mat& frame, int step);

  cv::Mat image;
  int pitch = 1;  // Pixels from cell to cell.
  int half = 0;
  float gain = 1;
};

// A step is the sum of the three channels' differences.
struct DifferenceThresholds {
  int contrast = 0;          // An edge also rises `contrast` / 255 of the way through the range.
  float rangeFactor = 1.5f;  // Times `contrast`: the least range of the steps in a corridor.
  float stepFactor = 1;      // Times `contrast`: the step that an edge exceeds.

  // With a value only crests are edges, and only where the step across the side is at least this
  // share of the step along it.
  std::optional<double> crestOrientation = std::nullopt;
};

// An EdgeMarker.
struct DifferenceEdges {
  CellColors colors;
  DifferenceThresholds thresholds;

  bool operator()(Side side, const CorridorRows& rows, cv::Mat& edges) const;
};

}  // namespace tavex::vel::machine_vision
