/*
 * Measures how strongly the colour changes at each grid cell and marks the cells that may belong
 * to a side. The constructor does the costly part once per frame: it takes Sobel gradients at the
 * grid's cells and keeps two strength images, one for nearly level edges and one for nearly
 * upright ones. For each side, mark then picks the image that suits it, cuts out the corridor and
 * thresholds it against the strongest gradient there. It changes nothing but the caller's edge
 * image.
 */
#include "vel/machine_vision/detectors/corridor/gradient_edges.h"

#include <cmath>
#include <opencv2/imgproc.hpp>

namespace tavex::vel::machine_vision {
namespace {

struct ColorGradients {
  cv::Mat3f x;
  cv::Mat3f y;
};

// The vertical half of the Sobel filters, for the pairs of rows around one row of the frame.
struct ColumnSums {
  // One entry per channel of each pixel in the row. `smoothed` reaches at most 2040 and `rise`
  // stays within 510 either way, so 16 bits suffice.
  std::vector<int16_t> smoothed;
  std::vector<int16_t> rise;

  // Reads rows y - half to y + half + 1 without a check, so the caller must keep them inside the
  // frame. Channels must be 8 bits wide.
  void collect(const cv::Mat& frame, int y, int half) {
    const size_t length = frame.cols * frame.elemSize();
    smoothed.resize(length);
    rise.resize(length);
    const uint8_t* above[] = {frame.ptr(y - half), frame.ptr(y - half + 1)};
    const uint8_t* middle[] = {frame.ptr(y), frame.ptr(y + 1)};
    const uint8_t* below[] = {frame.ptr(y + half), frame.ptr(y + half + 1)};
    // Two loops, as the compiler gives up on vectorising one with so many pointers.
    for (size_t i = 0; i < length; ++i) {
      rise[i] = static_cast<int16_t>(below[0][i] + below[1][i] - above[0][i] - above[1][i]);
    }
    for (size_t i = 0; i < length; ++i) {
      const int outer = above[0][i] + above[1][i] + below[0][i] + below[1][i];
      smoothed[i] = static_cast<int16_t>(outer + 2 * (middle[0][i] + middle[1][i]));
    }
  }
};

// Sobel derivatives with their taps `half` apart, summed over 2 x 2 pixels and then smoothed over
// the grid. They are 0 at the frame's rim.
ColorGradients extractColorEdges(const cv::Mat& frame, cv::Size grid, int step, int half) {
  ColorGradients gradients{cv::Mat3f::zeros(grid), cv::Mat3f::zeros(grid)};
  // The first cell whose taps do not reach before pixel 0. With step 5 and half 2 this is cell 1,
  // at pixel 5, whose taps start at pixel 3.
  const int firstCell = (half + step - 1) / step;
  const auto isInside = [&](int cell, int pixels) { return cell * step + half + 2 < pixels; };
  const int pixel = frame.channels();
  const int tap = half * pixel;
  ColumnSums sums;
  for (int row = firstCell; row < grid.height && isInside(row, frame.rows); ++row) {
    sums.collect(frame, row * step, half);
    cv::Vec3f* alongX = gradients.x[row];
    cv::Vec3f* alongY = gradients.y[row];
    for (int column = firstCell; column < grid.width && isInside(column, frame.cols); ++column) {
      const int16_t* smoothed = sums.smoothed.data() + column * step * pixel;
      const int16_t* rise = sums.rise.data() + column * step * pixel;
      const auto pair = [&](const int16_t* values, int i) { return values[i] + values[i + pixel]; };
      // Only the first three channels count; a fourth would be passed over. Both derivatives reach
      // at most 4080 either way, so they can be compared with each other directly.
      for (int c = 0; c < 3; ++c) {
        alongX[column][c] = static_cast<float>(pair(smoothed, c + tap) - pair(smoothed, c - tap));
        alongY[column][c] =
            static_cast<float>(pair(rise, c - tap) + 2 * pair(rise, c) + pair(rise, c + tap));
      }
    }
  }
  // The values still carry their signs here, so opposite changes in neighbouring cells cancel out.
  // Taking magnitudes first would let noise add up.
  cv::GaussianBlur(gradients.x, gradients.x, {3, 3}, 0);
  cv::GaussianBlur(gradients.y, gradients.y, {3, 3}, 0);
  return gradients;
}

}  // namespace

GradientEdges::GradientEdges(const cv::Mat& frame, cv::Size grid, int step, int half,
                             double orientationThreshold)
    : m_step(step), m_acrossLevel(grid), m_acrossUpright(grid) {
  const ColorGradients gradients = extractColorEdges(frame, grid, step, half);
  for (int row = 0; row < grid.height; ++row) {
    const cv::Vec3f* alongX = gradients.x[row];
    const cv::Vec3f* alongY = gradients.y[row];
    float* acrossLevel = m_acrossLevel[row];
    float* acrossUpright = m_acrossUpright[row];
    for (int column = 0; column < grid.width; ++column) {
      // The channel that changes most speaks for the cell.
      const cv::Vec3f squares =
          alongX[column].mul(alongX[column]) + alongY[column].mul(alongY[column]);
      // The comparison yields channel 0 or 1, and a tie keeps the lower one. Squares of 9, 25 and
      // 16 choose channel 1, with a strength of 5.
      int channel = squares[1] > squares[0];
      if (squares[2] > squares[channel]) channel = 2;
      const float x = std::abs(alongX[column][channel]);
      const float y = std::abs(alongY[column][channel]);
      const float strength = std::sqrt(squares[channel]);
      // A level edge changes the colour mainly along y. At a threshold of 0.268, x = 100 and y =
      // 400 pass, since 100 is below 107.2, and the cell keeps its strength of 412; in the upright
      // image it gets 0. Slanting edges get 0 in both.
      acrossLevel[column] = strength * static_cast<float>(x <= y * orientationThreshold);
      acrossUpright[column] = strength * static_cast<float>(y <= x * orientationThreshold);
    }
  }
}

void GradientEdges::mark(Side side, Corridor corridor, double contrastThreshold,
                         cv::Mat& edges) const {
  const int cells = is_vertical(side) ? edges.cols : edges.rows;
  // Takes the cells whose pixel lies within the corridor, both ends included, cut to the grid. At
  // a step of 5, 0 to 960 gives cells 0 to 192.
  const int first = std::max(numeric::truncate(std::ceil(corridor.from / m_step)), 0);
  const int end = std::min(numeric::truncate(std::floor(corridor.to / m_step)) + 1, cells);
  if (end <= first) return;
  const auto band = [&](const cv::Mat& image) {
    return is_vertical(side) ? image.colRange(first, end) : image.rowRange(first, end);
  };

  const cv::Mat strengths = band(is_vertical(side) ? m_acrossUpright : m_acrossLevel);
  const double strongest = cv::norm(strengths, cv::NORM_INF);
  // Without any gradient the scale below would divide by zero. As with an empty band, `edges`
  // stays as the caller left it.
  if (strongest == 0) return;
  // A view into `edges`, not a copy. `edges` must be an 8-bit, single-channel image of the grid's
  // size, or convertTo would allocate a new matrix and the marks would never reach the caller.
  cv::Mat marks = band(edges);
  strengths.convertTo(marks, CV_8U, 255 / strongest);
  // Edges become 0 and all else kQuietCell. With a strongest gradient of 2040 and a threshold of
  // 13, a strength of 112 scales to 14 and is an edge, while 104 scales to 13 and is not.
  cv::threshold(marks, marks, contrastThreshold, kQuietCell, cv::THRESH_BINARY_INV);
}

}  // namespace tavex::vel::machine_vision
