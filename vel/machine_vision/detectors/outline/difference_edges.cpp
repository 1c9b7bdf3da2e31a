/*
 * Marks the cells of a corridor where the colour changes sharply toward one side of the document.
 * A call of DifferenceEdges measures the steps of the corridor's inner cells with StepSampler,
 * rejects the corridor if they differ too little, and marks the cells above a floor derived from
 * their range. CellColors sets whether samples come from the frame or a reduced copy, and the
 * sampler reads both alike.
 */
#include "vel/machine_vision/detectors/outline/difference_edges.h"

#include <limits>
#include <opencv2/imgproc.hpp>

namespace tavex::vel::machine_vision {
namespace {

using numeric::point_at;

// A crest is higher than the cells this fraction of the grid's shorter side away.
constexpr int kCellsPerCrestReach = 100;

// The steps out of the cells toward one side; 0 where they would leave the image.
class StepSampler {
 public:
  StepSampler(const CellColors& colors, Side side)
      : m_colors(colors), m_channels(colors.image.channels()) {
    const cv::Point outward = point_at<cv::Point>(side, 0, -inward(side) * colors.pitch);
    const cv::Point sideways = point_at<cv::Point>(side, colors.half, 0);
    const cv::Rect whole({}, colors.image.size());
    // A position qualifies when its two samples along the side and its outer neighbour are in the
    // image. As one shift is horizontal and the other vertical, the outer neighbours of those
    // samples are then inside too, so the pointer offsets below stay within the image.
    m_readable = (whole - sideways) & (whole + sideways) & (whole - outward);
    m_outward = bytesTo(outward);
    m_sideways = bytesTo(sideways);
  }

  float operator()(int row, int column) const {
    const cv::Point position(column * m_colors.pitch, row * m_colors.pitch);
    if (!m_readable.contains(position)) return 0;
    const uint8_t* pixel = m_colors.image.data + bytesTo(position);
    const auto stepAt = [&](ptrdiff_t offset) { return pixel[offset] - pixel[offset + m_outward]; };
    int doubled = 0;
    for (int channel = 0; channel < 3; ++channel) {
      // Signed steps are added before the absolute value, so opposite steps within a channel
      // cancel, but channels do not cancel each other. Steps of 10, 8 and 12 give |20 + 8 + 12| =
      // 40, halved to 20.
      doubled += std::abs(2 * stepAt(channel) + stepAt(channel - m_sideways) +
                          stepAt(channel + m_sideways));
    }
    return static_cast<float>(doubled) * 0.5f * m_colors.gain;
  }

 private:
  ptrdiff_t bytesTo(cv::Point offset) const {
    return offset.y * static_cast<ptrdiff_t>(m_colors.image.step[0]) + offset.x * m_channels;
  }

  const CellColors& m_colors;
  int m_channels;
  cv::Rect m_readable;
  ptrdiff_t m_outward = 0;
  ptrdiff_t m_sideways = 0;
};

struct Steps {
  cv::Mat1f heights;
  float lowest = std::numeric_limits<float>::max();
  float highest = 0;
};

// The left side for the top, the right side for the bottom, and the other way round.
Side transposed(Side side) { return neighbours_of(side)[is_near(side) ? 0 : 1]; }

// The rim of the corridor, and of the grid, stays 0.
Steps measureSteps(const DifferenceEdges& marker, Side side, const CorridorRows& rows,
                   cv::Size grid) {
  const StepSampler stepAcross(marker.colors, side);
  const StepSampler stepAlong(marker.colors, transposed(side));
  const std::optional<double> orientation = marker.thresholds.crestOrientation;
  Steps steps{cv::Mat1f::zeros(grid)};
  for (int y = 1; y < grid.height - 1; ++y) {
    const numeric::Interval columns = rows.columns(y, grid.width);
    float* heights = steps.heights[y];
    for (int x = columns.first + 1; x < columns.last; ++x) {
      float height = stepAcross(y, x);
      // With an orientation of 0.5, a step of 20 across and 50 along is cleared, as 25 > 20. The
      // cleared cell still counts in the range and pulls the lowest step down to 0.
      if (orientation && stepAlong(y, x) * *orientation > height) height = 0;
      heights[x] = height;
      steps.lowest = std::min(steps.lowest, height);
      steps.highest = std::max(steps.highest, height);
    }
  }
  return steps;
}

bool isCrest(const cv::Mat1f& heights, Side side, cv::Point cell) {
  // A grid of 450 x 300 cells compares 3 cells away, a small one at least 1. Both comparisons are
  // strict, so a flat top is no crest.
  const int reach = std::max(std::min(heights.cols, heights.rows) / kCellsPerCrestReach, 1);
  const cv::Rect inner(reach, reach, heights.cols - 2 * reach, heights.rows - 2 * reach);
  const cv::Point offset = point_at<cv::Point>(side, 0, reach);
  return inner.contains(cell) && heights(cell) > heights(cell - offset) &&
         heights(cell) > heights(cell + offset);
}

}  // namespace

CellColors CellColors::sampled(const cv::Mat& frame, int step, int half) {
  return {frame, step, half};
}

CellColors CellColors::reduced(const cv::Mat& frame, int step) {
  // With no distance between them, the three samples add up to twice the plain step.
  CellColors colors{cv::Mat(), 1, 0, 0.5f};
  if (!roundedGrid(frame.size(), step).empty()) {
    cv::resize(frame, colors.image, {}, 1.0 / step, 1.0 / step, cv::INTER_LINEAR);
  }
  return colors;
}

bool DifferenceEdges::operator()(Side side, const CorridorRows& rows, cv::Mat& edges) const {
  const Steps steps = measureSteps(*this, side, rows, edges.size());
  const auto contrast = static_cast<float>(thresholds.contrast);
  const double range = steps.highest - steps.lowest;
  // With contrast 20 and factor 1.5 the range must reach 30. A corridor without measured cells
  // fails too, because the lowest step is still the largest float and the range is negative.
  if (range < contrast * thresholds.rangeFactor) return false;
  if (range <= 1) return true;

  // For steps from 5 to 260 and contrast 20, the second term is 5 + 255 * 20 / 255 = 25, which
  // exceeds the fixed 20 of a step factor of 1.
  const double floor =
      std::max<double>(contrast * thresholds.stepFactor, steps.lowest + range * contrast / 255);
  const bool crestsOnly = thresholds.crestOrientation.has_value();
  for (int y = 0; y < edges.rows; ++y) {
    const numeric::Interval columns = rows.columns(y, edges.cols);
    const float* heights = steps.heights[y];
    uint8_t* cells = edges.ptr(y);
    for (int x = columns.first; x <= columns.last; ++x) {
      if (heights[x] > floor && (!crestsOnly || isCrest(steps.heights, side, {x, y}))) {
        cells[x] = kEdgeCell;
      }
    }
  }
  return true;
}

}  // namespace tavex::vel::machine_vision
