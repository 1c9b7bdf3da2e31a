// A quadrilateral of four corners, top-left, top-right, bottom-right, bottom-left; the order is
// the callers' convention, and nothing checks the shape. The MRZ lines keep their corners in the
// integer form, the document edge finder its regions and outline in the double one.
#pragma once

#include <opencv2/core/types.hpp>

namespace tavex::vel::xqpx::detail {

template <class Point>
class Tetragon_ {
 public:
  // Marks a corner that was never set.
  static inline const Point INVALID_POINT{-1, -1};

  Tetragon_() = default;
  Tetragon_(Point tl, Point tr, Point br, Point bl) : m_tl(tl), m_tr(tr), m_br(br), m_bl(bl) {}

  void clear() { *this = Tetragon_(); }
  // A corner with one coordinate at -1 counts as set.
  bool IsSet() const {
    return m_tl != INVALID_POINT && m_tr != INVALID_POINT && m_br != INVALID_POINT &&
           m_bl != INVALID_POINT;
  }

  Point& tl() { return m_tl; }
  Point& tr() { return m_tr; }
  Point& br() { return m_br; }
  Point& bl() { return m_bl; }
  const Point& tl() const { return m_tl; }
  const Point& tr() const { return m_tr; }
  const Point& br() const { return m_br; }
  const Point& bl() const { return m_bl; }

 private:
  Point m_tl = INVALID_POINT;
  Point m_tr = INVALID_POINT;
  Point m_br = INVALID_POINT;
  Point m_bl = INVALID_POINT;
};

}  // namespace tavex::vel::xqpx::detail

namespace tavex::vel::xqpx::detection::detail {

using Tetragon = xqpx::detail::Tetragon_<cv::Point>;

}  // namespace tavex::vel::xqpx::detection::detail
