/*
 * Updates a weight matrix in rotated coordinates, where momentum and energy are kept. A step first
 * feeds the covariances, then perhaps renews the bases, and only then turns the gradient, so
 * gradient and running means always share the same bases.
 */
#include "tools/train/learn/optimiser.h"

#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>

namespace train {
namespace {

constexpr float kMomentumDecay = 0.95f;
constexpr float kEnergyDecay = 0.99f;
constexpr float kWeightDecay = 0.004f;
constexpr int kCovarianceInterval = 4;  // Steps.
constexpr int kBasisInterval = 80;

Matrix eigenbasis(const Matrix& covariance) {
  // Scaling leaves the eigenvectors as they are; the tiny term keeps an all-zero covariance from
  // dividing by zero.
  const Matrix scaled = covariance / (covariance.trace() + 1e-30f);
  return Eigen::SelfAdjointEigenSolver<Matrix>(scaled).eigenvectors();
}

}  // namespace

Optimiser::Optimiser(int rows, int columns)
    : momentum_(Matrix::Zero(rows, columns)),
      energy_(Matrix::Zero(rows, columns)),
      row_covariance_(Matrix::Zero(rows, rows)),
      column_covariance_(Matrix::Zero(columns, columns)),
      row_basis_(Matrix::Identity(rows, rows)),
      column_basis_(Matrix::Identity(columns, columns)) {}

void Optimiser::refresh_bases() {
  const Matrix rows = eigenbasis(row_covariance_);
  const Matrix columns = eigenbasis(column_covariance_);
  const Matrix row_change = rows.transpose() * row_basis_;
  const Matrix column_change = column_basis_.transpose() * columns;
  momentum_ = row_change * momentum_ * column_change;
  // Squared entries of a rotation sum to 1 along each row and column, so the energy is shared out
  // anew, stays non-negative and keeps its total.
  energy_ = row_change.cwiseAbs2() * energy_ * column_change.cwiseAbs2();
  row_basis_ = rows;
  column_basis_ = columns;
}

void Optimiser::step(const Matrix& gradient, float rate, Matrix& weights) {
  const bool starting = steps_ < kBasisInterval;
  if (starting || steps_ % kCovarianceInterval == 0) {
    row_covariance_ = 0.98f * row_covariance_ + gradient * gradient.transpose();
    column_covariance_ = 0.98f * column_covariance_ + gradient.transpose() * gradient;
  }
  // Bases are renewed at steps 10, 20 and so on to 80, then at 160, 240 and onwards.
  if (++steps_ % (starting ? 10 : kBasisInterval) == 0) refresh_bases();

  const Matrix turned = row_basis_.transpose() * gradient * column_basis_;
  momentum_ += (1 - kMomentumDecay) * (turned - momentum_);
  energy_ += (1 - kEnergyDecay) * (turned.cwiseAbs2() - energy_);
  // Makes up for means that start at zero. At step 1 it is 0.1 / 0.05 = 2, which brings the ratio
  // of 0.05g to 0.1|g| up to unit size. steps_ is already at least 1 here.
  const float start_up =
      std::sqrt(1 - std::pow(kEnergyDecay, steps_)) / (1 - std::pow(kMomentumDecay, steps_));
  const Matrix direction = momentum_.array() / (exact_sqrt(energy_.array()) + 1e-9f);
  weights *= 1 - rate * kWeightDecay;
  weights.noalias() -= rate * start_up * (row_basis_ * direction) * column_basis_.transpose();
}

float learning_rate(double progress) {
  constexpr double kPeak = 0.006;
  // Full rate is reached at 1% and kept until 20%; at 60% it is down to half, 0.003.
  return kPeak * std::min({progress / 0.01, 1.0, (1 - progress) / 0.8});
}

}  // namespace train
