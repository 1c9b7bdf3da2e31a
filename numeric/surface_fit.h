// Robust fit of a quadratic surface z(x, y) (see robust_fit.h for the scheme).
#pragma once

#include <array>
#include <span>

#include "numeric/robust_fit.h"

namespace numeric {

struct QuadraticSurface {
  std::array<double, 6> coefficients{};  // Of x^2, x y, y^2, x, y and 1.

  double at(double x, double y) const {
    const auto& c = coefficients;
    return c[0] * x * x + c[1] * x * y + c[2] * y * y + c[3] * x + c[4] * y + c[5];
  }
};

struct SurfaceFit : RobustFit {
  QuadraticSurface surface;  // All 0 unless valid.
};

// The three arrays have the same length. Needs 3 samples and a `min_count` of 3 or more, which is
// the least that a class must keep. Every outcome is possible.
SurfaceFit fit_quadratic_surface_robust(std::span<const int> x, std::span<const int> y,
                                        std::span<const int> z, int min_count, double threshold);

}  // namespace numeric
