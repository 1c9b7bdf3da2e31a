#include "numeric/homography.h"

#include <algorithm>
#include <cmath>

namespace numeric {
namespace {

using Coordinates = std::array<double, 4>;

bool can_normalise(const Coordinates& values) {
  return std::ranges::all_of(values, [](double value) { return std::isfinite(value); }) &&
         std::ranges::max(values) > 0;
}

// Divides the values by the largest, which is returned. This keeps the system well conditioned.
double normalise(Coordinates& values) {
  const double largest = std::ranges::max(values);
  for (double& value : values) value /= largest;
  return largest;
}

void add_equation(Matrix<9>& normal_matrix, const std::array<double, 9>& equation) {
  for (int row = 0; row < 9; ++row) {
    for (int column = 0; column < 9; ++column) {
      normal_matrix[row][column] += equation[row] * equation[column];
    }
  }
}

}  // namespace

std::optional<Homography> HTransform(Coordinates& to_x, Coordinates& to_y, Coordinates& from_x,
                                     Coordinates& from_y) {
  for (const Coordinates* values : {&to_x, &to_y, &from_x, &from_y}) {
    if (!can_normalise(*values)) return std::nullopt;
  }
  const std::array<double, 3> to_scale{normalise(to_x), normalise(to_y), 1};
  const std::array<double, 3> from_scale{normalise(from_x), normalise(from_y), 1};

  Matrix<9> normal_matrix{};
  for (int i = 0; i < 4; ++i) {
    const double x = from_x[i];
    const double y = from_y[i];
    add_equation(normal_matrix, {x, y, 1, 0, 0, 0, -x * to_x[i], -y * to_x[i], -to_x[i]});
    add_equation(normal_matrix, {0, 0, 0, x, y, 1, -x * to_y[i], -y * to_y[i], -to_y[i]});
  }
  const SingularValueDecomposition svd = dsvd(normal_matrix);
  const auto null_column = std::ranges::min_element(svd.w) - svd.w.begin();

  Homography homography;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const double cell = to_scale[row] * svd.u[3 * row + column][null_column] / from_scale[column];
      if (!std::isfinite(cell)) return std::nullopt;
      homography[row][column] = cell;
    }
  }
  return homography;
}

}  // namespace numeric
