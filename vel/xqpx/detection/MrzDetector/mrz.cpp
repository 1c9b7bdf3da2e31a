/*
 * Holds the lines of a machine-readable zone and works out their geometry on demand. Each getter
 * fills its cache on first use, and the zone's values are built from those of its lines. Whatever
 * moves boxes or adds lines must drop the caches that depend on them, or the getters would go on
 * returning old geometry.
 */
#include "vel/xqpx/detection/MrzDetector/mrz.h"

#include <algorithm>

#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx::detection::detail {
namespace {

// Computed in doubles to keep half pixels: 3 and 4 give 3.5.
cv::Point2d midpoint(cv::Point a, cv::Point b) { return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5}; }

}  // namespace

int MrzLine::MaxHeight() {
  if (m_maxHeight < 0) {
    // Starting from 0 also caches the answer for a line without boxes.
    m_maxHeight = 0;
    for (const cv::Rect& rect : m_rects) m_maxHeight = std::max(m_maxHeight, rect.height);
  }
  return m_maxHeight;
}

const BoundingBox& MrzLine::BB() {
  if (!m_bb.IsSet()) m_bb.set(m_rects);
  return m_bb;
}

const Tetragon& MrzLine::Corners() {
  if (!m_corners.IsSet()) {
    const cv::Rect& first = m_rects.front();
    const cv::Rect& last = m_rects.back();
    // Only the two end boxes count, so the shape follows a sloping line. Boxes of 8 by 12 at (10,
    // 20) and (100, 24) give the corners (10, 20), (108, 24), (108, 36) and (10, 32), and a middle
    // line from (10, 26) to (108, 30).
    if (m_horizontal) {
      m_corners = Tetragon(first.tl(), tr(last), last.br(), bl(first));
    } else {
      m_corners = Tetragon(first.tl(), tr(first), last.br(), bl(last));
    }
  }
  return m_corners;
}

const LineSegment& MrzLine::MidLine() {
  if (!m_midLine.IsSet()) {
    const Tetragon& corners = Corners();
    m_midLine = m_horizontal ? LineSegment(midpoint(corners.tl(), corners.bl()),
                                           midpoint(corners.tr(), corners.br()))
                             : LineSegment(midpoint(corners.tl(), corners.tr()),
                                           midpoint(corners.bl(), corners.br()));
  }
  return m_midLine;
}

const BoundingBox& MrzLine::TopLineBB() {
  constexpr size_t kLeastBoxes = 3;
  if (!m_topLineBB.IsSet() && m_rects.size() >= kLeastBoxes) {
    // Spans the corner points and not the boxes: left edges at 10, 30 and 50 give a width of 40,
    // whatever the width of the last box.
    cv::Point least = m_rects.front().tl(), greatest = least;
    for (const cv::Rect& rect : m_rects) {
      least = {std::min(least.x, rect.x), std::min(least.y, rect.y)};
      greatest = {std::max(greatest.x, rect.x), std::max(greatest.y, rect.y)};
    }
    m_topLineBB = BoundingBox(least, greatest);
  }
  return m_topLineBB;
}

void MrzLine::shift(int dx, int dy) {
  for (cv::Rect& rect : m_rects) {
    rect.x += dx;
    rect.y += dy;
  }
  // The maximum height is kept, since moving the boxes does not change it.
  m_bb = BoundingBox();
  m_corners.clear();
  m_midLine.clear();
  m_topLineBB = BoundingBox();
}

Mrz::Mrz(const std::vector<MrzLine>& lines, double skew) {
  for (const MrzLine& line : lines) addLine(line);
  m_skew = skew;
}

void Mrz::addLine(const MrzLine& line) {
  if (m_lines.empty()) {
    m_horizontal = line.IsHorizontal();
  } else if (line.IsHorizontal() != m_horizontal) {
    core::error(core::kErrorInconsistent, "MRZ has inconsistent line orientations", "addLine",
                __FILE__, __LINE__);
  }
  m_lines.push_back(line);
  forgetCaches();
}

// A new line can change any of these values, so all of them go together.
void Mrz::forgetCaches() {
  m_minLineLength = kUncomputedLength;
  m_maxLineLength = kUncomputedLength;
  m_maxLineHeight = -1;
  m_bb = BoundingBox();
}

uint64_t Mrz::MinLineLength() {
  // The marker is also the start of the minimum, as it exceeds any realistic line length.
  if (m_minLineLength == kUncomputedLength) {
    for (const MrzLine& line : m_lines)
      m_minLineLength = std::min<uint64_t>(m_minLineLength, line.Size());
  }
  return m_minLineLength;
}

uint64_t Mrz::MaxLineLength() {
  if (m_maxLineLength == kUncomputedLength) {
    // The marker has to give way to 0 here, or it would win every comparison.
    m_maxLineLength = 0;
    for (const MrzLine& line : m_lines)
      m_maxLineLength = std::max<uint64_t>(m_maxLineLength, line.Size());
  }
  return m_maxLineLength;
}

int Mrz::MaxLineHeight() {
  if (m_maxLineHeight < 0) {
    for (MrzLine& line : m_lines) m_maxLineHeight = std::max(m_maxLineHeight, line.MaxHeight());
  }
  return m_maxLineHeight;
}

const BoundingBox& Mrz::BB() {
  if (!m_bb.IsSet() && !m_lines.empty()) {
    // The first line's box sets the zone's box, because update requires one that is already set.
    m_bb.set(m_lines.front().BB());
    for (size_t i = 1; i < m_lines.size(); ++i) m_bb.update(m_lines[i].BB());
  }
  return m_bb;
}

BoundingBox Mrz::extendedBB(int margin) {
  // Works on a copy, so the cached box keeps its size. A row zone from y 20 to 40 with a margin of
  // 5 becomes 15 to 45; the result is not clipped to the image.
  BoundingBox box = BB();
  if (!box.IsSet()) return box;
  if (m_horizontal) {
    box.tl().y -= margin;
    box.br().y += margin;
  } else {
    box.tl().x -= margin;
    box.br().x += margin;
  }
  return box;
}

// No cached value depends on the order of the lines, so the caches stay valid.
void Mrz::reverseLines() { std::reverse(m_lines.begin(), m_lines.end()); }

void Mrz::shift(int d) {
  for (MrzLine& line : m_lines) {
    if (m_horizontal) {
      line.shift(0, d);
    } else {
      line.shift(d, 0);
    }
  }
  // The lines drop their own geometry in their shift; lengths and heights are unaffected.
  m_bb = BoundingBox();
}

}  // namespace tavex::vel::xqpx::detection::detail
