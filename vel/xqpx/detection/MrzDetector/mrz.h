// A machine-readable zone as the detector's own search sees it: lines of character boxes, each
// line in reading order (left to right for a row, top to bottom for a column), top line first.
// Geometry is computed on first request and kept until the boxes move.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <opencv2/core/types.hpp>

#include "vel/xqpx/detection/MrzDetector/bounding_box.h"
#include "vel/xqpx/detection/MrzDetector/tetragon.h"

namespace tavex::vel::xqpx::detection::detail {

class MrzLine {
 public:
  MrzLine() = default;
  MrzLine(std::vector<cv::Rect> rects, bool horizontal)
      : m_rects(std::move(rects)), m_horizontal(horizontal) {}

  size_t Size() const { return m_rects.size(); }
  bool IsHorizontal() const { return m_horizontal; }
  const cv::Rect& Rect(size_t i) const { return m_rects[i]; }
  const std::vector<cv::Rect>& Rects() const { return m_rects; }

  // 0 without boxes.
  int MaxHeight();
  const BoundingBox& BB();
  // The first box's outer corners and the last one's; needs a box.
  const Tetragon& Corners();
  static cv::Point tr(const cv::Rect& rect) { return {rect.x + rect.width, rect.y}; }
  static cv::Point bl(const cv::Rect& rect) { return {rect.x, rect.y + rect.height}; }
  // From the middle of the first box's leading side to the middle of the last one's far side.
  const LineSegment& MidLine();
  // Spanned by the boxes' top-left corners; unset for fewer than three boxes.
  const BoundingBox& TopLineBB();
  void shift(int dx, int dy);

 private:
  std::vector<cv::Rect> m_rects;
  bool m_horizontal = true;
  int m_maxHeight = -1;  // -1: not yet computed
  BoundingBox m_bb;
  Tetragon m_corners;
  LineSegment m_midLine;
  BoundingBox m_topLineBB;
};

class Mrz {
 public:
  // The marker of a line length not yet computed, and of an empty zone's shortest line.
  static constexpr uint64_t kUncomputedLength = 4294967295u;

  Mrz() = default;
  // An error when the lines do not share one orientation.
  Mrz(const std::vector<MrzLine>& lines, double skew);

  // The first line sets the zone's orientation; a line of the other one is an error.
  void addLine(const MrzLine& line);
  void clear() { *this = Mrz(); }

  bool IsHorizontal() const { return m_horizontal; }
  double Skew() const { return m_skew; }
  const std::vector<MrzLine>& Lines() const { return m_lines; }
  MrzLine& Line(size_t i) { return m_lines[i]; }
  const MrzLine& Line(size_t i) const { return m_lines[i]; }
  const cv::Rect& Rect(size_t i, size_t j) const { return m_lines[i].Rect(j); }

  uint64_t MinLineLength();
  // 0 without lines.
  uint64_t MaxLineLength();
  // -1 without lines.
  int MaxLineHeight();
  // Unset without lines.
  const BoundingBox& BB();
  // The box widened by `margin` across the reading direction.
  BoundingBox extendedBB(int margin);
  void reverseLines();
  // Moves every line by d across the reading direction.
  void shift(int d);

 private:
  void forgetCaches();

  double m_skew = 0;  // the lines' mean slope
  bool m_horizontal = true;
  std::vector<MrzLine> m_lines;
  uint64_t m_minLineLength = kUncomputedLength;
  uint64_t m_maxLineLength = kUncomputedLength;
  int m_maxLineHeight = -1;
  BoundingBox m_bb;
};

}  // namespace tavex::vel::xqpx::detection::detail
