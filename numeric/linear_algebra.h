// Small dense linear algebra: direct solvers for two and three unknowns, a matrix inverse and a
// singular value decomposition. An empty result means that the system is singular.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>

namespace numeric {

// Row-major: matrix[row][column].
template <std::size_t N>
using Matrix = std::array<std::array<double, N>, N>;

// {x, y} with a x + b y = e and c x + d y = f; empty when |determinant| < 1e-6.
std::optional<std::array<double, 2>> solve2equations(double a, double b, double c, double d,
                                                     double e, double f);

// x with matrix x = right_side; empty when |determinant| < 1e-6.
std::optional<std::array<double, 3>> solve3equations(const Matrix<3>& matrix,
                                                     const std::array<double, 3>& right_side);

// Inverts the row-major n x n `matrix`, which is replaced by its LU factors. Fails only for a row
// of zeros: a zero pivot is replaced by a tiny one, so callers judge the result by its residual.
[[nodiscard]] bool invert_matrix_lu(int n, std::span<double> matrix, std::span<double> inverse);

// matrix = u diag(w) transpose(v). The singular values are not negative and not sorted.
struct SingularValueDecomposition {
  Matrix<9> u{};
  std::array<double, 9> w{};
  Matrix<9> v{};
};

// Never fails: a value that has not converged after 30 sweeps stays as the last one left it.
SingularValueDecomposition dsvd(const Matrix<9>& matrix);

// Keeps a divisor away from zero: magnitudes below 1 become 1 with the same sign (+1 for 0).
constexpr double ensure_unit_magnitude(double value) {
  if (value >= 1 || value <= -1) return value;
  return value < 0 ? -1 : 1;
}

}  // namespace numeric
