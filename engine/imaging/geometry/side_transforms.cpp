/*
 * Rewrites page sides given as a * t^2 + b * t + c, where t runs along the side: y for left and
 * right, x for top and bottom. Each change of frame puts the new t into the equation and collects
 * the terms again. c_crop is treated just as c, so both curves of a side stay in step.
 */
#include "engine/imaging/geometry/side_transforms.h"

namespace eqpx {
namespace {

// The curve when the coordinate along it is counted back from `last`.
tetragon_side_type reversed(const tetragon_side_type& s, double last) {
  // Expands the curve at last - t. With a = 0, b = 0.1, c = 5 and last = 99, b becomes -0.1 and c
  // 14.9, the old value at 99.
  const double rise = s.b * last + s.a * last * last;
  return {s.a, -2 * s.a * last - s.b, s.c + rise, s.c_crop + rise};
}

// The curve when the coordinate across it is counted back from `last`.
tetragon_side_type mirrored(const tetragon_side_type& s, double last) {
  return {-s.a, -s.b, last - s.c, last - s.c_crop};
}

}  // namespace

tetragon_sides_type rotate_tetragon_sides(int width, int height, int angle,
                                          const tetragon_sides_type& sides) {
  const double last_x = width - 1;
  const double last_y = height - 1;
  if (angle == 90) {
    return {reversed(sides.top, last_x), reversed(sides.bottom, last_x),
            mirrored(sides.right, last_x), mirrored(sides.left, last_x)};
  }
  if (angle == 270) {
    return {mirrored(sides.bottom, last_y), mirrored(sides.top, last_y),
            reversed(sides.left, last_y), reversed(sides.right, last_y)};
  }
  if (angle == 180) {
    // The inner quarter turn leaves an image of height x width, so the outer one gets the sizes
    // swapped.
    return rotate_tetragon_sides(height, width, 90,
                                 rotate_tetragon_sides(width, height, 90, sides));
  }
  return sides;
}

void scale_tetragon_sides(tetragon_sides_type& sides, double factor) {
  for (Side side : kAllSides) {
    tetragon_side_type& s = at(sides, side);
    // Both axes grow, so a shrinks: at factor 2, 0.01 * 10^2 = 1 becomes 0.005 * 20^2 = 2. The
    // factor must not be 0.
    s = {s.a / factor, s.b, s.c * factor, s.c_crop * factor};
  }
}

void offset_tetragon_sides(tetragon_sides_type& sides, double dx, double dy) {
  for (Side side : kAllSides) {
    tetragon_side_type& s = at(sides, side);
    const double along = is_vertical(side) ? dy : dx;
    const double across = is_vertical(side) ? dx : dy;
    // Expands the old curve at t - along, then moves it by `across`.
    const double rise = s.a * along * along - s.b * along + across;
    s = {s.a, s.b - 2 * s.a * along, s.c + rise, s.c_crop + rise};
  }
}

}  // namespace eqpx
