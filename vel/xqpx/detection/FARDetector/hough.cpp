/*
 * Finds the strongest straight line of one orientation in an edge map by a Hough vote over a
 * narrow band of angles. Gradients first rule out edge pixels that do not lie on such a line, then
 * the remaining pixels vote in integer arithmetic. The fullest cell becomes the edge if its count
 * exceeds a sixth of the longer image side; otherwise a default Edge is returned.
 */
#include <cmath>

#include <opencv2/core.hpp>

#include "vel/xqpx/detection/FARDetector/edge_map.h"

namespace tavex::vel::xqpx::detection::detail::far {
namespace {

constexpr float kAngleStepRadians = 0.017453292f;  // one degree
// The tables hold sine and cosine times 1024; a vote's distance is their sum shifted back.
constexpr int kTableShift = 10;
constexpr float kTableScale = 1 << kTableShift;
// Buffers this small stay on the stack.
constexpr size_t kInlineEntries = 264;

[[noreturn]] void fail(int code, const char* message) {
  cv::error(code, message, "hough", __FILE__, __LINE__);
  std::abort();  // cv::error throws
}

// Whether the gradient at a pixel points across an edge of the orientation: within twice the
// angle deviation of the vertical for horizontal edges, of the horizontal for vertical ones.
struct GradientFilter {
  GradientFilter(Edge::Orientation orientation, int angleDeviation)
      : horizontal(orientation == Edge::HORIZONTAL) {
    const double centreDegrees = horizontal ? 90 : 180;
    // With a deviation of 5 the horizontal limits are tan 80 = 5.67 and tan 100 = -5.67. The
    // tangent jumps at 90 degrees, so slopes outside that pair vote, while vertical edges take
    // those between tan 170 = -0.18 and tan 190 = 0.18.
    tanLow = std::tan(static_cast<float>((centreDegrees - 2 * angleDeviation) * CV_PI / 180));
    tanHigh = std::tan(static_cast<float>((centreDegrees + 2 * angleDeviation) * CV_PI / 180));
  }

  bool votes(short dx, short dy) const {
    // A vertical gradient has no finite slope; it fits horizontal edges only.
    if (dx == 0) return horizontal;
    const float slope = static_cast<float>(dy) / static_cast<float>(dx);
    if (horizontal) return !(tanHigh < slope && slope < tanLow);
    return tanLow <= slope && slope <= tanHigh;
  }

  bool horizontal;
  float tanLow;
  float tanHigh;
};

}  // namespace

Edge hough(cv::Mat& edges, cv::Mat& dx, cv::Mat& dy, Edge::Orientation orientation,
           int angleDeviation) {
  if (edges.type() != CV_8UC1 && edges.type() != CV_8SC1) {
    fail(cv::Error::StsBadArg, "The source image must be 8-bit, single-channel");
  }
  const int rows = edges.rows;
  const int cols = edges.cols;
  // A 400 by 60 map gives 66, so a line needs 67 votes. Maps with both sides under 6 pixels give 0
  // and raise an error.
  const int threshold = std::max(rows, cols) / 6;
  if (threshold <= 0) fail(cv::Error::StsOutOfRange, "rho, theta and threshold must be positive");
  const float centre =
      orientation == Edge::HORIZONTAL ? static_cast<float>(CV_PI / 2) : static_cast<float>(CV_PI);
  const float deviation = static_cast<float>(angleDeviation * CV_PI / 180);
  const float thetaMin = centre - deviation;
  const float thetaMax = centre + deviation;
  if (thetaMin + kAngleStepRadians > thetaMax) {
    fail(cv::Error::StsBadArg, "theta + theta_min (param1) must be <= theta_max (param2)");
  }
  if (edges.empty() || edges.type() != CV_8UC1) {
    fail(cv::Error::StsAssert, "CV_IS_MAT(img) && CV_MAT_TYPE(img->type) == CV_8UC1");
  }

  // A deviation of 5 gives 10 angles, for horizontal edges 85 to 94 degrees; the upper limit is
  // left out.
  const int numangle = cvRound((thetaMax - thetaMin) / kAngleStepRadians);
  const int numrho = 2 * (rows + cols) + 1;
  const int stride = numrho + 2;
  cv::AutoBuffer<int, kInlineEntries> sinTable(numangle), cosTable(numangle);
  float angle = thetaMin;
  for (int k = 0; k < numangle; ++k, angle += kAngleStepRadians) {
    sinTable[k] = static_cast<int>(std::floor(std::sin(angle) * kTableScale));
    cosTable[k] = static_cast<int>(std::floor(std::cos(angle) * kTableScale));
  }
  cv::AutoBuffer<int, kInlineEntries> accumulator(static_cast<size_t>(numangle + 2) * stride);
  std::fill_n(accumulator.data(), accumulator.size(), 0);

  const GradientFilter filter(orientation, angleDeviation);
  // Distances can be negative, so zero sits in the middle: a 100 by 200 map has 601 distances and
  // an offset of 301, one of it for the border column.
  const int rhoOffset = (numrho - 1) / 2 + 1;
  for (int y = 0; y < rows; ++y) {
    const uchar* edgeRow = edges.ptr<uchar>(y);
    const short* dxRow = dx.ptr<short>(y);
    const short* dyRow = dy.ptr<short>(y);
    for (int x = 0; x < cols; ++x) {
      if (edgeRow[x] == 0 || !filter.votes(dxRow[x], dyRow[x])) continue;
      for (int k = 0; k < numangle; ++k) {
        // The shift rounds down for negative sums too: -1500 becomes -2.
        const int r = (cosTable[k] * x + sinTable[k] * y) >> kTableShift;
        ++accumulator[(k + 1) * stride + r + rhoOffset];
      }
    }
  }

  // Distance outermost, angle innermost: of equal counts the first in this order wins.
  int best = 0;
  int bestIndex = 0;
  for (int r = 0; r < numrho; ++r) {
    for (int k = 0; k < numangle; ++k) {
      const int index = (k + 1) * stride + r + 1;
      if (accumulator[index] > best) {
        best = accumulator[index];
        bestIndex = index;
      }
    }
  }
  Edge edge;
  if (best > threshold) {
    // Undoes the index built above; n is the angle's number plus one, hence n - 1 below.
    const int n = bestIndex / stride;
    const int r = bestIndex - n * stride - 1;
    edge.found = true;
    edge.rho = static_cast<float>(r - 0.5 * (numrho - 1));
    edge.theta = thetaMin + static_cast<float>(n - 1) * kAngleStepRadians;
  }
  return edge;
}

}  // namespace tavex::vel::xqpx::detection::detail::far
