// Searches the four corridors around a document for the lines that may be its sides.
//
// The search works on a grid with one cell for each `step` x `step` pixels of the frame. Corridors
// and lines are in frame pixels.
#pragma once

#include <functional>
#include <optional>

#include "vel/machine_vision/side_search/side_search.h"

namespace tavex::vel::machine_vision {

// The values of an edge image.
inline constexpr uint8_t kEdgeCell = 0;
inline constexpr uint8_t kQuietCell = 255;

// Whether the frame has blue, green and red bytes.
inline bool isColorFrame(const cv::Mat& frame) {
  return !frame.empty() && (frame.type() == CV_8UC3 || frame.type() == CV_8UC4);
}

// The least step that leaves no more than 450 cells along the frame.
inline int finestStep(cv::Size frame) { return (std::max(frame.width, frame.height) + 449) / 450; }

// The size that cv::resize gives a frame when it reduces it by `step`.
cv::Size roundedGrid(cv::Size frame, int step);

// The offsets between which a side must lie.
struct Corridor {
  double from = 0;
  double to = 0;
};

struct SideScanPlan {
  cv::Size frame;
  cv::Size grid;
  int step = 1;

  PerSide<Corridor> corridors;
  // Expected of the top and bottom sides, as y over x. Left and right are at a right angle to it.
  double slope = 0;
  bool searchTop = true;  // Otherwise the top side is the frame's.

  // As each detector sets them. The search reads the angle tolerances (degrees either way), the
  // peaks' extent and extra percentages and the angle window.
  check_settings_typeQPX settings;
  int halfWidth = 0;      // The most cells that an edge reaches either way.
  int choosePercent = 0;  // Of the strongest line's votes, for another to stay a candidate.

  double slopeOf(Side side) const { return is_vertical(side) ? -slope : slope; }
  double toleranceOf(Side side) const {
    if (is_vertical(side)) return settings.side_angle_tolerance;
    return side == Side::kTop ? settings.top_angle_tolerance : settings.bottom_angle_tolerance;
  }
  // The offset of the line through `point` that has the slope expected of `side`.
  double offsetThrough(Side side, cv::Point2d point) const {
    return across(side, point) - slopeOf(side) * along(side, point);
  }
};

struct ScannedSide {
  cv::Mat edges;      // Of the grid's size.
  CorridorRows rows;  // The cells that were searched.
  check_side_type candidates{};
  linear_side_type line{};  // The strongest candidate; the frame's border when there is none.
};

// Marks the edges of one side in an image that comes all quiet. False when the corridor has too
// little contrast to hold a side.
using EdgeMarker = std::function<bool(Side, const CorridorRows&, cv::Mat& edges)>;

// Empty when the grid has no cells or a line leaves the range of the projections.
std::optional<PerSide<ScannedSide>> scanSides(const SideScanPlan& plan,
                                              const EdgeMarker& markEdges);

}  // namespace tavex::vel::machine_vision
