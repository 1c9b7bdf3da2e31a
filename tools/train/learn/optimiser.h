// Descends the gradient of one weight matrix.
//
// This is Adam run in the eigenbases of the gradient's row and column covariances (SOAP). On
// networks as narrow and deep as ours it ends well below plain Adam.
#pragma once

#include <Eigen/Core>
#include <cmath>

namespace train {

using Matrix = Eigen::MatrixXf;

// Each element's square root, rounded as IEEE rounds it. Eigen's own for floats starts from the
// processor's estimate of a reciprocal root, and that estimate differs from one maker to another.
template <class Values>
auto exact_sqrt(const Eigen::ArrayBase<Values>& values) {
  return values.unaryExpr([](float value) { return std::sqrt(value); });
}

class Optimiser {
 public:
  Optimiser(int rows, int columns);

  void step(const Matrix& gradient, float rate, Matrix& weights);

 private:
  void refresh_bases();

  Matrix momentum_;
  Matrix energy_;  // The mean squared gradient, in the bases.
  Matrix row_covariance_, column_covariance_;
  Matrix row_basis_, column_basis_;
  int steps_ = 0;
};

// Rises quickly, holds, and falls to nothing as `progress` goes from 0 to 1.
float learning_rate(double progress);

}  // namespace train
