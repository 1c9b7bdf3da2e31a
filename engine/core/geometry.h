// Pixel rectangles and intervals. Brings the geometry of numeric/ into the engine's namespace.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "numeric/tetragon.h"

namespace eqpx {

using namespace numeric;

struct Point {
  int x = 0;
  int y = 0;

  bool operator==(const Point&) const = default;
};

// The int nearest to `value`.
constexpr int clamp_to_int(int64_t value) {
  return static_cast<int>(
      std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

constexpr int length_between(int first, int last) {
  return clamp_to_int(int64_t{last} - first + 1);
}

// Both ends are included. Edges and lengths that int cannot hold stop at its limits, so that the
// bounds of an image as tall or wide as int allows can still be widened, moved and measured.
struct Rect {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;

  constexpr int width() const { return length_between(left, right); }
  constexpr int height() const { return length_between(top, bottom); }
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
    return {clamp_to_int(int64_t{left} + dx), clamp_to_int(int64_t{top} + dy),
            clamp_to_int(int64_t{right} + dx), clamp_to_int(int64_t{bottom} + dy)};
  }
  constexpr Rect widened(int dx, int dy) const {
    return {clamp_to_int(int64_t{left} - dx), clamp_to_int(int64_t{top} - dy),
            clamp_to_int(int64_t{right} + dx), clamp_to_int(int64_t{bottom} + dy)};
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

// Intervals that share just one end count as apart, with length 0. A length that int cannot hold
// stops at its limits.
constexpr Overlap interval_overlap(Interval a, Interval b) {
  const Interval earlier = b.first < a.first ? b : a;
  const Interval later = b.first < a.first ? a : b;
  if (earlier.last >= later.last) {
    return {length_between(later.first, later.last), Overlap::kNested};
  }
  const int64_t reach = int64_t{earlier.last} - later.first;
  return reach > 0 ? Overlap{clamp_to_int(reach + 1), Overlap::kPartial}
                   : Overlap{clamp_to_int(reach), Overlap::kApart};
}

// The share of the shorter interval that lies in the other.
constexpr double interval_overlap_ratio(Interval a, Interval b) {
  const auto length = [](Interval i) { return int64_t{i.last} - i.first + 1; };
  const int64_t shared = int64_t{std::min(a.last, b.last)} + 1 - std::max(a.first, b.first);
  return shared > 0 ? static_cast<double>(shared) / std::min(length(a), length(b)) : 0;
}

}  // namespace eqpx
