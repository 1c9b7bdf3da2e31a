#include "vel/xqpx/detection/MrzDetector/lines.h"

#include <algorithm>

#include <opencv2/core.hpp>

namespace tavex::vel::machine_vision_UTIL {
namespace {

// A box with its axes exchanged, so that columns read as rows.
cv::Rect transposed(const cv::Rect& box) { return {box.y, box.x, box.height, box.width}; }

// Whether b continues a along a row: its middle within a's height, starting past a's middle,
// not too far on and of a similar height.
bool continuesRow(const cv::Rect& a, const cv::Rect& b) {
  constexpr int kReachPerSide = 4;
  constexpr double kLeastHeightRatio = 0.7, kGreatestHeightRatio = 1.3;
  const int centreXa = (2 * a.x + a.width) / 2;
  const int centreXb = (2 * b.x + b.width) / 2;
  const int centreYb = (2 * b.y + b.height) / 2;
  const int reach = kReachPerSide * std::max(a.width, a.height);
  return a.y <= centreYb && centreYb <= a.y + a.height && b.x >= centreXa &&
         centreXb - centreXa <= reach && kLeastHeightRatio * a.height <= b.height &&
         b.height <= kGreatestHeightRatio * a.height;
}

}  // namespace

std::vector<std::vector<cv::Rect>> Lines::clusterLines(const std::vector<cv::Rect>& boxes,
                                                       bool horizontal) {
  // The matrix library's partition reads the first element of any list.
  if (boxes.empty()) return {};
  std::vector<int> labels;
  const int classes =
      cv::partition(boxes, labels, [horizontal](const cv::Rect& a, const cv::Rect& b) {
        if (horizontal) return continuesRow(a, b) || continuesRow(b, a);
        return continuesRow(transposed(a), transposed(b)) ||
               continuesRow(transposed(b), transposed(a));
      });
  // Renumbered by first appearance.
  std::vector<int> order(classes, -1);
  std::vector<std::vector<cv::Rect>> lines;
  for (size_t i = 0; i < boxes.size(); ++i) {
    int& line = order[labels[i]];
    if (line < 0) {
      line = static_cast<int>(lines.size());
      lines.emplace_back();
    }
    lines[line].push_back(boxes[i]);
  }
  return lines;
}

double Lines::estimateSkews(const std::vector<cv::Rect>& boxes, bool horizontal) {
  if (boxes.empty()) return kNoSkew;
  double n = 0, sumX = 0, sumY = 0, sumXX = 0, sumYY = 0, sumXY = 0;
  for (const cv::Rect& box : boxes) {
    const double x = (2.0 * box.x + box.width) * 0.5;
    const double y = (2.0 * box.y + box.height) * 0.5;
    n += 1;
    sumX += x;
    sumY += y;
    sumXX += x * x;
    sumYY += y * y;
    sumXY += x * y;
  }
  // Along the reading direction: x for rows, y for columns.
  const double along = horizontal ? sumX : sumY;
  const double alongSquares = horizontal ? sumXX : sumYY;
  if (!(alongSquares > 0)) return kNoSkew;
  const double denominator = 1 - along * along / alongSquares / n;
  if (denominator == 0) return kNoSkew;
  return (sumXY / alongSquares - sumX * sumY / alongSquares / n) / denominator;
}

}  // namespace tavex::vel::machine_vision_UTIL
