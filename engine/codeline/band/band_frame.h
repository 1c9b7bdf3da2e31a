// The frame of a band of characters, in which one body serves horizontal and vertical bands: x runs
// along the band and y across it.
#pragma once

#include <span>

#include "engine/core/eqpx_band_types.h"
#include "engine/core/image.h"
#include "numeric/distance.h"

namespace eqpx::codeline {

// From the image into the band's frame, and back again.
constexpr double_point_type oriented(Axis axis, double_point_type p) {
  return axis == Axis::kHorizontal ? p : transposed(p);
}
constexpr Point oriented(Axis axis, Point p) {
  return axis == Axis::kHorizontal ? p : Point{p.y, p.x};
}
constexpr tetragon_type oriented(Axis axis, const tetragon_type& t) {
  return axis == Axis::kHorizontal ? t : transposed(t);
}
template <class Sides>
constexpr Sides oriented_sides(Axis axis, const Sides& s) {
  return axis == Axis::kHorizontal ? s : Sides{s.top, s.bottom, s.left, s.right};
}

// A diagonal counts as horizontal.
inline Axis axis_between(double_point_type start, double_point_type end) {
  return std::abs(end.x - start.x) >= std::abs(end.y - start.y) ? Axis::kHorizontal
                                                                : Axis::kVertical;
}

// The line through the middle of a band: across = slope * along + offset.
struct BandLine {
  Axis axis = Axis::kHorizontal;
  double slope = 0;
  double offset = 0;

  double across_at(double along) const { return slope * along + offset; }

  // From a point of the image.
  double distance_to(double_point_type point) const {
    const double_point_type p = oriented(axis, point);
    return std::abs(p.y - across_at(p.x)) / std::sqrt(1 + slope * slope);
  }
};

// The strip within `reach` of the line, between the perpendiculars through two points of the band's
// frame. The sides are those of the image's frame.
inline linear_tetragon_sides_type corridor_along(const BandLine& line, double_point_type from,
                                                 double_point_type to, double reach) {
  return oriented_sides(line.axis,
                        linear_tetragon_sides_type{{-line.slope, from.x + line.slope * from.y},
                                                   {-line.slope, to.x + line.slope * to.y},
                                                   {line.slope, line.offset - reach},
                                                   {line.slope, line.offset + reach}});
}

// The anticlockwise quarter turns that set a band upright, given its EQPX_BAND_ code.
constexpr int turns_to_upright(Axis axis, int orientation) {
  if (axis == Axis::kHorizontal) return orientation <= EQPX_BAND_UPRIGHT ? 0 : 2;
  return orientation == EQPX_BAND_UNDECIDED || orientation == EQPX_BAND_READS_AFTER_CCW_TURN ? 1
                                                                                             : 3;
}

// The anticlockwise degrees that undo so many turns.
constexpr int angle_back(int quarter_turns) { return (4 - quarter_turns) * 90; }

// The middles of the two ends of a band's tetragon, the left or top one first.
constexpr std::array<double_point_type, 2> band_ends(Axis axis, const tetragon_type& band) {
  const auto middle = [&](Side side) {
    const auto [from, to] = side_ends(oriented(axis, band), side);
    return oriented(axis, double_point_type{(from.x + to.x) / 2, (from.y + to.y) / 2});
  };
  return {middle(Side::kLeft), middle(Side::kRight)};
}

// The box of a likely character, with the gray level below which its ink was found.
struct band_box_type : Rect {
  uint8_t threshold = 0;
};

using BandBoxes = std::span<const band_box_type>;

// Sizes are distances between the outermost pixels, so one less than a count of them.
inline constexpr int kMinCharSize = 8;
inline constexpr int kMaxCharSize = 255;

constexpr int size_of(const Rect& box) { return std::max(box.width(), box.height()) - 1; }

constexpr bool has_char_size(const Rect& box) {
  return std::min(box.width(), box.height()) - 1 >= kMinCharSize && size_of(box) <= kMaxCharSize;
}

constexpr Point centre_pixel(const Rect& box) {
  return {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
}
constexpr double_point_type midpoint(const Rect& box) {
  return {(box.left + box.right) / 2.0, (box.top + box.bottom) / 2.0};
}

inline bool is_centred_in_any(const Rect& box, BandBoxes others) {
  const Point centre = centre_pixel(box);
  return std::ranges::any_of(others, [&](const Rect& r) { return r.contains(centre.x, centre.y); });
}

// The smallest value, capped at kMaxCharSize, that `count` of the boxes do not exceed; 0 for none.
template <class Boxes, class Measure>
int size_at_rank(const Boxes& boxes, int count, Measure measure) {
  std::array<int, kMaxCharSize + 1> histogram{};
  for (const Rect& box : boxes) ++histogram[std::clamp(measure(box), 0, kMaxCharSize)];
  int size = 0;
  for (int seen = histogram[0]; seen < count && size < kMaxCharSize;) seen += histogram[++size];
  return size;
}

inline int median_size(BandBoxes boxes) {
  return size_at_rank(boxes, count_of(boxes) / 2, size_of);
}

}  // namespace eqpx::codeline
