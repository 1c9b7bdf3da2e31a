/*
 * Checks the numeric solvers against small cases that can be worked by hand, and the SVD by
 * multiplying its factors back together. Solvers that can fail give an empty result or false, and
 * the tests cover both outcomes. The homography test depends on its order, since HTransform
 * rescales the source coordinates it is given.
 */
#include <gmock/gmock.h>

#include <random>

#include "numeric/distance.h"
#include "numeric/homography.h"
#include "numeric/luv.h"

namespace numeric {
namespace {

using testing::DoubleNear;
using testing::Pointwise;

TEST(DirectSolvers, SolveOrRefuse) {
  EXPECT_THAT(*solve2equations(2, 1, 1, 3, 4, 7), Pointwise(DoubleNear(1e-12), {1.0, 2.0}));
  // The determinant is 5e-7, not zero, yet small enough to be refused.
  EXPECT_FALSE(solve2equations(5e-7, 0, 0, 1, 1, 1));
  EXPECT_THAT(*solve3equations({{{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}}}, {8, -11, -3}),
              Pointwise(DoubleNear(1e-12), {2.0, 3.0, -1.0}));
  EXPECT_FALSE(solve3equations({{{1, 2, 3}, {2, 4, 6}, {0, 1, 0}}}, {1, 1, 1}));
}

TEST(MatrixInverse, PivotsAndRefusesARowOfZeros) {
  // The zero in the top left corner cannot serve as a pivot, so rows must be exchanged.
  std::array<double, 9> matrix{0, 0, 2, 4, 7, 0, 2, 6, 0};
  std::array<double, 9> inverse;
  ASSERT_TRUE(invert_matrix_lu(3, matrix, inverse));
  EXPECT_THAT(inverse,
              Pointwise(DoubleNear(1e-12), {0.0, 0.6, -0.7, 0.0, -0.2, 0.4, 0.5, 0.0, 0.0}));
  matrix = {1, 2, 3, 0, 0, 0, 4, 5, 6};
  EXPECT_FALSE(invert_matrix_lu(3, matrix, inverse));
}

TEST(Svd, FactorsMatricesOfEveryRank) {
  std::mt19937 random(3);
  for (int trial = 0; trial < 100; ++trial) {
    Matrix<9> matrix{};
    for (auto& row : matrix) {
      // The first trial % 10 columns stay zero, so the rank is at most 9 - trial % 10, down to the
      // zero matrix at trial 9.
      for (int column = trial % 10; column < 9; ++column) {
        // Whole numbers from -9 to 9; subtracting the double 9.0 avoids unsigned wrap-around. From
        // trial 50 about two thirds become zero.
        row[column] = trial >= 50 && random() % 3 ? 0 : random() % 19 - 9.0;
      }
    }
    const SingularValueDecomposition svd = dsvd(matrix);
    for (int i = 0; i < 81; ++i) {
      const int row = i / 9;
      const int column = i % 9;
      double product = 0;
      double u_overlap = 0;
      double v_overlap = 0;
      for (int k = 0; k < 9; ++k) {
        product += svd.u[row][k] * svd.w[k] * svd.v[column][k];
        u_overlap += svd.u[k][row] * svd.u[k][column];
        v_overlap += svd.v[k][row] * svd.v[k][column];
      }
      ASSERT_GE(svd.w[row], 0);
      ASSERT_NEAR(product, matrix[row][column], 1e-10) << trial;
      ASSERT_NEAR(u_overlap, row == column, 1e-10) << trial;
      ASSERT_NEAR(v_overlap, row == column, 1e-10) << trial;
    }
  }
}

TEST(Homography, MapsTheCentreOfASquareToTheCrossingOfTheDiagonals) {
  // The diagonals y = x - 1000 and y = 2000 - x cross at (1500, 500).
  std::array<double, 4> to_x{1000, 2000, 3000, 0}, to_y{0, 0, 2000, 2000};
  std::array<double, 4> from_x{0, 100, 100, 0}, from_y{0, 0, 100, 100};
  const auto homography = HTransform(to_x, to_y, from_x, from_y);
  ASSERT_TRUE(homography);
  EXPECT_LT(length_of(*Get2DCoordinates(*homography, 50, 50), {1500, 500}), 1e-6);
  EXPECT_LT(length_of(*Get2DCoordinates(*homography, 100, 100), {3000, 2000}), 1e-6);
  // HTransform has divided the source square by its side of 100 in place, so the next case is
  // written in units.
  EXPECT_THAT(from_x, testing::ElementsAre(0, 1, 1, 0));

  from_x = {0, -1, -1, 0};
  EXPECT_FALSE(HTransform(to_x, to_y, from_x, from_y));
  EXPECT_FALSE(Get2DCoordinates({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1e-8}}}, 1, 1));
}

TEST(Luv, MatchesKnownDistances) {
  EXPECT_NEAR(luv_color_diff_rgb(0, 0, 0, 255, 255, 255), 100, 0.01);
  const Luv red = luv_from_rgb(255, 0, 0);
  EXPECT_LT(luv_distance(red, {53.24, 175.01, 37.76}), 0.05);
}

}  // namespace
}  // namespace numeric
