// Pixel rectangles and intervals. Brings the geometry of numeric/ into the engine's namespace.
#pragma once

#include <algorithm>
#include <cstdint>

#include "numeric/tetragon.h"

namespace eqpx {

using namespace numeric;

struct Point {
  int x = 0;
  int y = 0;

  bool operator==(const Point&) const = default;
};

// Both ends are included.
struct Rect {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;

  constexpr int width() const { return right - left + 1; }
  constexpr int height() const { return bottom - top + 1; }
  constexpr int64_t area() const { return int64_t{width()} * height(); }
  constexpr bool empty() const { return right < left || bottom < top; }
  constexpr Interval columns() const { return {left, right}; }
  constexpr Interval rows() const { return {top, bottom}; }
  constexpr Interval along(Axis axis) const {
    return axis == Axis::kHorizontal ? columns() : rows();
  }

  constexpr bool contains(int x, int y) const {
    return columns().contains(x) && rows().contains(y);
  }
  constexpr bool contains(const Rect& r) const {
    return left <= r.left && top <= r.top && right >= r.right && bottom >= r.bottom;
  }

  constexpr Rect moved(int dx, int dy) const {
    return {left + dx, top + dy, right + dx, bottom + dy};
  }
  constexpr Rect widened(int dx, int dy) const {
    return {left - dx, top - dy, right + dx, bottom + dy};
  }
  constexpr Rect transposed() const { return {top, left, bottom, right}; }

  // Empty if the two do not meet.
  constexpr Rect clipped_to(const Rect& r) const {
    return {std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
            std::min(bottom, r.bottom)};
  }

  // Moves each edge into `r`, so that a rectangle outside it ends up on its border.
  constexpr Rect clamped_to(const Rect& r) const {
    return {std::clamp(left, r.left, r.right), std::clamp(top, r.top, r.bottom),
            std::clamp(right, r.left, r.right), std::clamp(bottom, r.top, r.bottom)};
  }

  // The bounding box of two rectangles that are not empty.
  constexpr Rect united_with(const Rect& r) const {
    return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
            std::max(bottom, r.bottom)};
  }

  bool operator==(const Rect&) const = default;
};

constexpr tetragon_type corners_of(const Rect& r) {
  return upright_tetragon(r.left, r.top, r.right, r.bottom);
}

enum class Containment { kSecondHoldsFirst = -1, kNeither = 0, kFirstHoldsSecond = 1 };

// Of two equal rectangles the first holds the second.
constexpr Containment rect_containment(const Rect& first, const Rect& second) {
  if (first.contains(second)) return Containment::kFirstHoldsSecond;
  return second.contains(first) ? Containment::kSecondHoldsFirst : Containment::kNeither;
}

constexpr bool rects_intersect(const Rect& a, const Rect& b) {
  return a.right >= b.left && a.left <= b.right && a.bottom >= b.top && a.top <= b.bottom;
}

struct Overlap {
  enum Relation { kApart, kPartial, kNested };

  int length = 0;  // When apart: minus the distance between the facing ends.
  Relation relation = kApart;
};

// Intervals that share just one end count as apart, with length 0.
constexpr Overlap interval_overlap(Interval a, Interval b) {
  const Interval earlier = b.first < a.first ? b : a;
  const Interval later = b.first < a.first ? a : b;
  if (earlier.last >= later.last) return {later.length(), Overlap::kNested};
  const int reach = earlier.last - later.first;
  return reach > 0 ? Overlap{reach + 1, Overlap::kPartial} : Overlap{reach, Overlap::kApart};
}

// The share of the shorter interval that lies in the other.
constexpr double interval_overlap_ratio(Interval a, Interval b) {
  const int shared = std::min(a.last, b.last) + 1 - std::max(a.first, b.first);
  return shared > 0 ? static_cast<double>(shared) / std::min(a.length(), b.length()) : 0;
}

}  // namespace eqpx
