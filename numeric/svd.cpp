// Singular value decomposition: reflections bring the matrix to bidiagonal form, then shifted QR
// sweeps drive the super-diagonal to zero.
#include <algorithm>
#include <cmath>

#include "numeric/linear_algebra.h"

namespace numeric {
namespace {

constexpr int kOrder = 9;
constexpr int kMaxSweeps = 30;

using Square = Matrix<kOrder>;
using Line = std::array<double, kOrder>;

Square identity() {
  Square matrix{};
  for (int i = 0; i < kOrder; ++i) matrix[i][i] = 1;
  return matrix;
}

Square transposed(const Square& matrix) {
  Square result;
  for (int row = 0; row < kOrder; ++row) {
    for (int column = 0; column < kOrder; ++column) result[column][row] = matrix[row][column];
  }
  return result;
}

// The unit normal of the mirror that folds line[first...] onto its first element; zero if the line
// is zero there.
Line mirror_for(Line line, int first) {
  std::fill_n(line.begin(), first, 0.0);
  const auto length = [&line] {
    double sum = 0;
    for (double value : line) sum = std::hypot(sum, value);
    return sum;
  };
  line[first] += std::copysign(length(), line[first]);
  if (const double norm = length(); norm > 0) {
    for (double& value : line) value /= norm;
  }
  return line;
}

void reflect_rows(Square& matrix, const Line& normal) {
  for (Line& row : matrix) {
    double projection = 0;
    for (int i = 0; i < kOrder; ++i) projection += row[i] * normal[i];
    for (int i = 0; i < kOrder; ++i) row[i] -= 2 * projection * normal[i];
  }
}

// The plane rotation that takes (keep, remove) to (length, 0).
struct Rotation {
  Rotation(double keep, double remove) : length(std::hypot(keep, remove)) {
    if (length > 0) {
      cosine = keep / length;
      sine = remove / length;
    }
  }
  void apply(double& first, double& second) const {
    const double turned = cosine * first + sine * second;
    second = cosine * second - sine * first;
    first = turned;
  }
  void apply_to_columns(Square& matrix, int first, int second) const {
    for (Line& row : matrix) apply(row[first], row[second]);
  }

  double length;
  double cosine = 1;
  double sine = 0;
};

// Invariant: the input equals u B transpose(v), B having w on its diagonal and above_[i] over w[i].
class Decomposer {
 public:
  explicit Decomposer(const Square& matrix) { bidiagonalise(matrix); }

  SingularValueDecomposition diagonalise() {
    for (int last = kOrder - 1; last >= 0; --last) {
      for (int sweeps = 0; sweeps < kMaxSweeps; ++sweeps) {
        const int first = split_off_block(last);
        if (first == last) break;
        sweep(first, last);
      }
      if (svd_.w[last] < 0) {
        svd_.w[last] = -svd_.w[last];
        for (Line& row : svd_.v) row[last] = -row[last];
      }
    }
    return svd_;
  }

 private:
  void bidiagonalise(Square matrix) {
    svd_.u = svd_.v = identity();
    for (int k = 0; k < kOrder; ++k) {
      Square columns = transposed(matrix);
      const Line left = mirror_for(columns[k], k);
      reflect_rows(columns, left);
      reflect_rows(svd_.u, left);
      matrix = transposed(columns);
      if (k + 1 < kOrder) {
        const Line right = mirror_for(matrix[k], k + 1);
        reflect_rows(matrix, right);
        reflect_rows(svd_.v, right);
        above_[k + 1] = matrix[k][k + 1];
      }
      svd_.w[k] = matrix[k][k];
      norm_ = std::max(norm_, std::abs(svd_.w[k]) + std::abs(above_[k]));
    }
  }

  bool negligible(double value) const { return norm_ + std::abs(value) == norm_; }

  // The start of the block ending at `last` that is independent of all before it.
  int split_off_block(int last) {
    int first = last;
    for (; first > 0 && !negligible(above_[first]); --first) {
      if (negligible(svd_.w[first - 1])) {
        clear_row(first - 1, last);
        break;
      }
    }
    return first;
  }

  // With a zero on the diagonal, the rest of its row can be rotated into the rows below.
  void clear_row(int row, int last) {
    double stray = above_[row + 1];
    above_[row + 1] = 0;
    for (int i = row + 1; i <= last && !negligible(stray); ++i) {
      const Rotation rotation(svd_.w[i], stray);
      svd_.w[i] = rotation.length;
      rotation.apply_to_columns(svd_.u, i, row);
      stray = 0;
      if (i < last) rotation.apply(above_[i + 1], stray);
    }
  }

  // The eigenvalue of the last 2 x 2 corner of transpose(B) B that is nearer its last element.
  double shift(int first, int last) const {
    const double outer = last - 1 > first ? above_[last - 1] : 0;
    const double upper = svd_.w[last - 1] * svd_.w[last - 1] + outer * outer;
    const double lower = svd_.w[last] * svd_.w[last] + above_[last] * above_[last];
    const double coupling = svd_.w[last - 1] * above_[last];
    const double half_gap = (upper - lower) / 2;
    const double divisor = half_gap + std::copysign(std::hypot(half_gap, coupling), half_gap);
    return divisor == 0 ? lower : lower - coupling * coupling / divisor;
  }

  // One implicit QR step: the shift makes a bulge, which is chased down and out of the block.
  void sweep(int first, int last) {
    Line& w = svd_.w;
    double keep = w[first] * w[first] - shift(first, last);
    double bulge = w[first] * above_[first + 1];
    for (int k = first; k < last; ++k) {
      const Rotation right(keep, bulge);
      if (k > first) above_[k] = right.length;
      double below = 0;
      right.apply(w[k], above_[k + 1]);
      right.apply(below, w[k + 1]);
      right.apply_to_columns(svd_.v, k, k + 1);

      const Rotation left(w[k], below);
      w[k] = left.length;
      left.apply(above_[k + 1], w[k + 1]);
      left.apply_to_columns(svd_.u, k, k + 1);
      keep = above_[k + 1];
      bulge = 0;
      if (k + 1 < last) left.apply(bulge, above_[k + 2]);
    }
  }

  SingularValueDecomposition svd_;
  Line above_{};
  double norm_ = 0;
};

}  // namespace

SingularValueDecomposition dsvd(const Matrix<9>& matrix) {
  return Decomposer(matrix).diagonalise();
}

}  // namespace numeric
