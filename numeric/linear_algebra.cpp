#include "numeric/linear_algebra.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace numeric {
namespace {

constexpr double kSingularDeterminant = 1e-6;
constexpr double kTinyPivot = 2.168404346990493e-21;

double determinant(const Matrix<3>& m) {
  return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
         m[1][0] * (m[0][1] * m[2][2] - m[0][2] * m[2][1]) +
         m[2][0] * (m[0][1] * m[1][2] - m[0][2] * m[1][1]);
}

// Crout's decomposition, in place, with pivots chosen as if every row had a largest element of 1.
class LuFactors {
 public:
  LuFactors(int order, std::span<double> cells) : order_(order), cells_(cells), pivots_(order) {}

  bool decompose() {
    std::vector<double> row_scale(order_);
    for (int row = 0; row < order_; ++row) {
      double largest = 0;
      for (int column = 0; column < order_; ++column) {
        largest = std::max(largest, std::abs(at(row, column)));
      }
      if (largest == 0) return false;
      row_scale[row] = 1 / largest;
    }
    for (int column = 0; column < order_; ++column) eliminate(column, row_scale);
    return true;
  }

  // Replaces a right side by the solution.
  void solve(std::span<double> x) const {
    for (int row = 0; row < order_; ++row) {
      std::swap(x[row], x[pivots_[row]]);
      for (int k = 0; k < row; ++k) x[row] -= at(row, k) * x[k];
    }
    for (int row = order_ - 1; row >= 0; --row) {
      for (int k = row + 1; k < order_; ++k) x[row] -= at(row, k) * x[k];
      x[row] /= at(row, row);
    }
  }

 private:
  double& at(int row, int column) const { return cells_[row * order_ + column]; }

  void eliminate(int column, std::span<double> row_scale) {
    int pivot = column;
    double best = 0;
    for (int row = 0; row < order_; ++row) {
      for (int k = 0; k < std::min(row, column); ++k) at(row, column) -= at(row, k) * at(k, column);
      const double merit = row_scale[row] * std::abs(at(row, column));
      if (row >= column && merit >= best) {
        best = merit;
        pivot = row;
      }
    }
    if (pivot != column) {
      std::swap_ranges(&at(pivot, 0), &at(pivot, 0) + order_, &at(column, 0));
      std::swap(row_scale[pivot], row_scale[column]);
    }
    pivots_[column] = pivot;
    if (at(column, column) == 0) at(column, column) = kTinyPivot;
    for (int row = column + 1; row < order_; ++row) at(row, column) /= at(column, column);
  }

  int order_;
  std::span<double> cells_;
  std::vector<int> pivots_;
};

}  // namespace

std::optional<std::array<double, 2>> solve2equations(double a, double b, double c, double d,
                                                     double e, double f) {
  const double divisor = a * d - b * c;
  if (!(std::abs(divisor) >= kSingularDeterminant)) return std::nullopt;
  return std::array{(d * e - b * f) / divisor, (a * f - c * e) / divisor};
}

std::optional<std::array<double, 3>> solve3equations(const Matrix<3>& matrix,
                                                     const std::array<double, 3>& right_side) {
  const double divisor = determinant(matrix);
  if (!(std::abs(divisor) >= kSingularDeterminant)) return std::nullopt;
  std::array<double, 3> solution{};
  for (int unknown = 0; unknown < 3; ++unknown) {
    Matrix<3> replaced = matrix;
    for (int row = 0; row < 3; ++row) replaced[row][unknown] = right_side[row];
    solution[unknown] = determinant(replaced) / divisor;
  }
  return solution;
}

bool invert_matrix_lu(int n, std::span<double> matrix, std::span<double> inverse) {
  LuFactors factors(n, matrix);
  if (!factors.decompose()) return false;
  std::vector<double> solution;
  for (int column = 0; column < n; ++column) {
    solution.assign(n, 0);
    solution[column] = 1;
    factors.solve(solution);
    for (int row = 0; row < n; ++row) inverse[row * n + column] = solution[row];
  }
  return true;
}

}  // namespace numeric
