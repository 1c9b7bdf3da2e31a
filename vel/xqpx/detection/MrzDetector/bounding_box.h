// An axis-parallel box that may be unset, and a segment of two double points that may be unset:
// the small values of the MRZ line model. Boxes end one past their last column and row.
#pragma once

#include <vector>

#include <opencv2/core/types.hpp>

namespace tavex::vel::xqpx::detection::detail {

class BoundingBox {
 public:
  BoundingBox() = default;
  BoundingBox(cv::Point tl, cv::Point br) : m_set(true), m_tl(tl), m_br(br) {}

  bool IsSet() const { return m_set; }
  cv::Point& tl() { return m_tl; }
  cv::Point& br() { return m_br; }
  const cv::Point& tl() const { return m_tl; }
  const cv::Point& br() const { return m_br; }
  // 0 while unset.
  int width() const { return m_set ? m_br.x - m_tl.x : 0; }
  int height() const { return m_set ? m_br.y - m_tl.y : 0; }

  // Unset; the corners keep their values.
  void clear() { m_set = false; }
  // Set from nothing, then widened over the rectangles: an empty list leaves it inside out.
  void set(const std::vector<cv::Rect>& rects);
  void set(const BoundingBox& other) { *this = other; }
  // Widens a set box; an unset one is an error.
  void update(const std::vector<cv::Rect>& rects);
  void update(const BoundingBox& other);

 private:
  bool m_set = false;
  cv::Point m_tl;
  cv::Point m_br;
};

class LineSegment {
 public:
  static inline const cv::Point2d INVALID_POINT{-1.0, -1.0};

  LineSegment() = default;
  LineSegment(cv::Point2d start, cv::Point2d end) : m_start(start), m_end(end) {}

  void clear() { *this = LineSegment(); }
  // Neither end unset; a NaN coordinate counts as set.
  bool IsSet() const { return !(m_start == INVALID_POINT) && !(m_end == INVALID_POINT); }
  cv::Point2d& start() { return m_start; }
  cv::Point2d& end() { return m_end; }
  const cv::Point2d& start() const { return m_start; }
  const cv::Point2d& end() const { return m_end; }

 private:
  cv::Point2d m_start = INVALID_POINT;
  cv::Point2d m_end = INVALID_POINT;
};

}  // namespace tavex::vel::xqpx::detection::detail
