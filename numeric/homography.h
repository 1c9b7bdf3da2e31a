// The projective map that carries four points onto four others.
#pragma once

#include <array>
#include <optional>

#include "numeric/linear_algebra.h"
#include "numeric/tetragon_types.h"

namespace numeric {

// Acts on (x, y, 1); defined only up to a factor.
using Homography = Matrix<3>;

// The homography that maps (from_x[i], from_y[i]) onto (to_x[i], to_y[i]). Each array is left
// divided by its own largest value. Empty, with the arrays unchanged, when one of them has no
// positive value or holds one that is not finite.
std::optional<Homography> HTransform(std::array<double, 4>& to_x, std::array<double, 4>& to_y,
                                     std::array<double, 4>& from_x, std::array<double, 4>& from_y);

// The image of (x, y); empty when it lies at infinity.
inline std::optional<double_point_type> Get2DCoordinates(const Homography& h, double x, double y) {
  constexpr double kHorizon = 1e-7;
  const double weight = h[2][0] * x + h[2][1] * y + h[2][2];
  if (!(weight > kHorizon || weight < -kHorizon)) return std::nullopt;
  return double_point_type{(h[0][0] * x + h[0][1] * y + h[0][2]) / weight,
                           (h[1][0] * x + h[1][1] * y + h[1][2]) / weight};
}

}  // namespace numeric
