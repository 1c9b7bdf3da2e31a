// Where a point of the stronger side of a sheet, mirrored, lies on the weaker side: a first guess
// from the page edges, refined by matching blocks of content and fitting an affine map to their
// displacements. Coordinates are pixels of the half-resolution sides.

#pragma once

#include <span>

#include "engine/core/image.h"
#include "engine/records/settings/blank_page_settings.h"

namespace eqpx {

struct side_map_type {
  int q_left = 0;  // Columns of the page edges of the stronger side Q and the weaker side P.
  int q_right = 0;
  int p_left = 0;
  int p_right = 0;
  int offset = 0;  // Of P's left edge from Q's, scaled.
  double ratio = 1;
  // x on P = m00 x + m01 y + m02 and y on P = m10 x + m11 y + m12 for a point (x, y) of Q.
  double m00 = 1, m01 = 0, m02 = 0;
  double m10 = 0, m11 = 1, m12 = 0;
  int look_distance = 0;  // How far a block is searched for across.

  double determinant() const { return m00 * m11 - m10 * m01; }
};

// The first guess, from both pages' corners; equal widths where the pages differ too much.
side_map_type make_side_map(const tetragon_type& q_corners, const tetragon_type& p_corners,
                            ImageView q, ImageView p, const blank_page_settings_type& settings);

// Matches blocks of Q's content in 8-bit masks (below 128 is content) reduced by `subsampling`
// from the map's pixels, and fits the map's coefficients to them. With too few good blocks the map
// stays the identity.
void register_sides(side_map_type& map, int subsampling, int vertical_margin, ImageView q_mask,
                    ImageView p_mask, const blank_page_settings_type& settings);

// The plane z = a x + b y + c that the largest consistent group of points follows, by repeated
// least squares that sets the worst point aside until all are within `residual_limit`.
struct Plane {
  double a = 0;
  double b = 0;
  double c = 0;
};
Plane fit_displacement_plane(std::span<const double> x, std::span<const double> y,
                             std::span<const double> z, int min_group_size, double residual_limit);

}  // namespace eqpx
