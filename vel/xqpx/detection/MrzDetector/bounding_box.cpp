/*
 * Grows an axis-parallel box over rectangles or over another box. set starts from an inverted box
 * that the first rectangle replaces, and update then only ever widens.
 */
#include "vel/xqpx/detection/MrzDetector/bounding_box.h"

#include <algorithm>
#include <limits>

#include "vel/xqpx/core/error.h"

namespace tavex::vel::xqpx::detection::detail {

void BoundingBox::set(const std::vector<cv::Rect>& rects) {
  // A rectangle at (5, 7) of 10 by 4 turns the start values into (5, 7) and (15, 11). The far
  // corner starts at 0, so it never becomes negative.
  constexpr int kFar = std::numeric_limits<int>::max();
  *this = BoundingBox({kFar, kFar}, {0, 0});
  update(rects);
}

void BoundingBox::update(const std::vector<cv::Rect>& rects) {
  if (!m_set) {
    core::error(core::kErrorInconsistent, "Bounding box updated without being set (rects)",
                "update", __FILE__, __LINE__);
  }
  for (const cv::Rect& rect : rects) {
    m_tl = {std::min(m_tl.x, rect.x), std::min(m_tl.y, rect.y)};
    m_br = {std::max(m_br.x, rect.x + rect.width), std::max(m_br.y, rect.y + rect.height)};
  }
}

void BoundingBox::update(const BoundingBox& other) {
  if (!m_set) {
    core::error(core::kErrorInconsistent, "Bounding box updated without being set (other)",
                "update", __FILE__, __LINE__);
  }
  m_tl = {std::min(m_tl.x, other.m_tl.x), std::min(m_tl.y, other.m_tl.y)};
  m_br = {std::max(m_br.x, other.m_br.x), std::max(m_br.y, other.m_br.y)};
}

}  // namespace tavex::vel::xqpx::detection::detail
