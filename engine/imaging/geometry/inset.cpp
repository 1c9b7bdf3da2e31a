/*
 * Moves the four sides of an outline as lines and rebuilds its corners where neighbouring lines
 * cross. The new outline replaces the old one only after its corners pass the checks; the two
 * functions that choose a distance rely on this and ignore the returned flag. Blanking outside an
 * outline is separate and works row by row on packed bits.
 */
#include "engine/imaging/geometry/inset.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "numeric/distance.h"

namespace eqpx {
namespace {

constexpr double kParallelDeterminant = 1e-7;
constexpr double kMinCornerDistance = 24;

// The points with normal . p = level; the normal is as long as the side and points inwards.
struct MovedSide {
  double_point_type normal;
  double level;
};

MovedSide move_inwards(const tetragon_type& t, Side side, double distance) {
  const auto [from, to] = side_ends(t, side);
  const double sign = is_vertical(side) ? inward(side) : -inward(side);
  const double_point_type normal{sign * (to.y - from.y), sign * (from.x - to.x)};
  // The normal is not scaled to length 1, so a move by `distance` raises the level by distance *
  // length. A left side from (10, 0) to (10, 100) moved by 5 has the normal (100, 0) and the level
  // 1000 + 500, which is x = 15.
  return {normal, normal.x * from.x + normal.y * from.y + distance * length_of(from, to)};
}

// Not a number if the two are parallel.
double_point_type crossing(const MovedSide& a, const MovedSide& b) {
  const double determinant = a.normal.x * b.normal.y - a.normal.y * b.normal.x;
  if (std::abs(determinant) < kParallelDeterminant) return {NAN, NAN};
  return {(a.level * b.normal.y - a.normal.y * b.level) / determinant,
          (a.normal.x * b.level - a.level * b.normal.x) / determinant};
}

bool is_sound(const tetragon_type& t) {
  for (size_t i = 0; i < kCorners.size(); ++i) {
    for (size_t k = 0; k < i; ++k) {
      // The negated >= also fails for a NaN corner, which parallel sides produce.
      if (!(length_of(t.*kCorners[i], t.*kCorners[k]) >= kMinCornerDistance)) return false;
    }
  }
  // Distance alone misses sides that have passed each other: a page from 0 to 100 inset by 70 has
  // its left side at 70 and its right at 30, still 40 apart.
  return t.top_left.y < t.bottom_left.y && t.top_right.y < t.bottom_right.y &&
         t.top_left.x < t.top_right.x && t.bottom_left.x < t.bottom_right.x;
}

}  // namespace

bool inset_tetragon(tetragon_type& tetragon, double distance) {
  PerSide<MovedSide> sides;
  for (Side side : kAllSides) sides[side] = move_inwards(tetragon, side, distance);
  const tetragon_type inset{crossing(sides.left, sides.top), crossing(sides.right, sides.top),
                            crossing(sides.left, sides.bottom),
                            crossing(sides.right, sides.bottom)};
  if (!is_sound(inset)) return false;
  tetragon = inset;
  return true;
}

tetragon_type set_inset_tetragon(const tetragon_type& tetragon, int factor, int dpi) {
  tetragon_type inset = tetragon;
  if (factor == 0) return inset;
  const int extent = truncate(std::min(tetragon.top_right.x - tetragon.top_left.x,
                                       tetragon.bottom_left.y - tetragon.top_left.y));
  // Whole pixels: factor 10 at 300 dpi asks for 15, and an extent of 1600 would allow up to 100.
  const auto distance =
      static_cast<double>(std::min<int64_t>(extent / 16, std::abs(int64_t{factor}) * dpi / 200));
  inset_tetragon(inset, factor > 0 ? distance : -distance);
  return inset;
}

void whiten_outside_tetragon(MutableImageView image, const tetragon_type& tetragon) {
  const auto byte_of = [&](int x) { return std::clamp(x, 0, image.width() - 1) / 8; };
  for (int y = 0; y < image.height(); ++y) {
    const Interval span = tetragon_span_at_row(y, tetragon);
    // With 800 columns and a span of 100 to 699, bytes 0 to 12 and byte 86 to the end of the
    // stride turn white. Inside the span that takes pixels 100 to 103 and 688 to 699.
    const int right_part = std::max(byte_of(span.last) - 1, 0);
    std::memset(image.row(y), kWhite, byte_of(span.first) + 1);
    std::memset(image.row(y) + right_part, kWhite, image.stride() - right_part);
  }
}

double left_side_slant(const tetragon_type& tetragon) {
  const double height = tetragon.bottom_left.y - tetragon.top_left.y;
  if (height == 0) return 1;
  const double slope = (tetragon.bottom_left.x - tetragon.top_left.x) / height;
  return std::sqrt(1 + slope * slope);
}

SlantedInset inset_across_left_side(const tetragon_type& tetragon, double length,
                                    int max_distance) {
  const int distance = static_cast<int>(left_side_slant(tetragon) * length);
  // Keeps the distance asked for even if the move is then refused.
  SlantedInset inset{tetragon, std::min(distance, max_distance)};
  static_cast<void>(inset_tetragon(inset.tetragon, inset.distance));
  return inset;
}

}  // namespace eqpx
