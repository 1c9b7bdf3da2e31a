// Real roots of a monic quartic by Ferrari's method over one real root of the resolvent cubic,
// and the optimality check of the entropy trainer.

#include <cmath>
#include <iostream>

#include "vel/classification/svm/med_linear_binary_trainer.h"

namespace tavex::vel::classification::svm {
namespace {

// Solves quartics in closed form and, separately, prints whether a set of alphas meets the
// optimality conditions. The quartic solver takes one real root of the resolvent cubic and uses it
// to split the quartic into two quadratics, each giving a pair of roots or none. The check
// rebuilds the weights from m_alphas, scores the samples and compares the scores with a common
// threshold; it changes no member and returns nothing.
constexpr double kFlatResolvent = 1e-10;

// One real root of y^3 + p y^2 + q y + r = 0; false when the method gives none.
bool resolventRoot(double p, double q, double r, double& y) {
  const double Q = (p * p - 3.0 * q) / 9.0;
  const double R = (2.0 * p * p * p - 9.0 * p * q + 27.0 * r) / 54.0;
  // Here Q is positive, so the square roots and acos are defined. theta / 3 stays within 60
  // degrees, which selects the smallest of three real roots: y^3 - y = 0 gives Q = 1/3, theta = 90
  // degrees and y = -1.
  if (R * R < Q * Q * Q) {
    const double theta = std::acos(R / std::sqrt(Q * Q * Q));
    y = -2.0 * std::sqrt(Q) * std::cos(theta / 3.0) - p / 3.0;
    return true;
  }
  if (R == 0.0) return false;
  // Both terms under the power are non-negative, so nothing cancels; the sign is put in front. For
  // y^3 - 8 = 0, Q = 0 and R = -4, so A = 2 and y = 2.
  const double A = -(R / std::fabs(R)) *
                   std::pow(std::sqrt(R * R - Q * Q * Q) + std::fabs(R), 0.3333333333333333);
  const double B = A != 0.0 ? Q / A : 0.0;
  y = A + B - p / 3.0;
  return true;
}

// The two roots centre +- sqrt(square) / 2 when the square is positive, the larger first.
void addPair(double centre, double square, std::vector<double>& roots) {
  if (!(square > 0.0)) return;
  roots.push_back(centre + std::sqrt(square) / 2.0);
  roots.push_back(centre - std::sqrt(square) / 2.0);
}

}  // namespace

void MEDLinearBinaryTrainer::getQuarticRoots(double c0, double c1, double c2, double c3,
                                             std::vector<double>& roots) {
  roots.clear();
  const double a = c3, b = c2, c = c1, d = c0;
  double y = 0.0;
  if (!resolventRoot(-b, a * c - 4.0 * d, 4.0 * b * d - c * c - a * a * d, y)) return;
  double W = a * a / 4.0 - b + y;
  // Rounding can turn a zero W into a tiny value of either sign: a negative one would match no
  // branch below, a positive one would blow up the division in T.
  if (std::fabs(W) < kFlatResolvent) W = 0.0;
  const double base = 3.0 * a * a / 4.0;
  if (W > 0.0) {
    const double Rw = std::sqrt(W);
    // Roots 0, 1, 2, 4 have coefficients a = -7, b = 14, c = -8, d = 0. Then y = 2, W = 0.25 and T
    // = 7.5; the squares are 16 and 1, giving 4, 0 and then 2, 1. The list as a whole is therefore
    // not sorted.
    const double T = (4.0 * a * b - 8.0 * c - a * a * a) / 4.0 / Rw;
    addPair(-a / 4.0 + Rw / 2.0, base - Rw * Rw - 2.0 * b + T, roots);
    addPair(-a / 4.0 - Rw / 2.0, base - Rw * Rw - 2.0 * b - T, roots);
  } else if (W == 0.0) {
    // For x^4 - 5x^2 + 4, y = -5 and W = 0, so F = 9 and the squares are 10 + 6 and 10 - 6: roots
    // 2, -2, 1, -1.
    const double F = y * y - 4.0 * d;
    if (F > 0.0) {
      addPair(-a / 4.0, base - 2.0 * b + 2.0 * std::sqrt(F), roots);
      addPair(-a / 4.0, base - 2.0 * b - 2.0 * std::sqrt(F), roots);
    }
  }
}

void MEDLinearBinaryTrainer::checkOptimality(std::size_t dimension, std::size_t count,
                                             const std::vector<FeatureVector>& features,
                                             const std::vector<float>& labels,
                                             const std::pair<float, float>& costs) {
  std::cout << '\n' << " START DEBUG CHECK OPTIMALITY CONDITIONS " << '\n';
  const FlatSamples samples(features);
  std::vector<float> weights(dimension, 0.0f);
  for (std::size_t i = 0; i < count; ++i) {
    if (m_alphas[i] >= kFloatEpsilon) addScaled(samples[i], m_alphas[i] * labels[i], weights);
  }
  std::vector<float> scores(count);
  float up = PairWorkingSet::kLargest;
  float low = -PairWorkingSet::kLargest;
  auto interior = [&](std::size_t i) {
    return m_alphas[i] >= kFloatEpsilon && m_alphas[i] < costOf(labels[i], costs);
  };
  for (std::size_t i = 0; i < count; ++i) {
    const float y = labels[i];
    const float c = costOf(y, costs);
    // At alpha = 0 the first and last terms cancel and leave w.x minus the sign of y.
    scores[i] = 1.0f / ((c - m_alphas[i]) * y) +
                ((dot<float>(samples[i], weights) - std::fabs(y) / y) - 1.0f / (y * c));
    const bool atZero = m_alphas[i] < kFloatEpsilon;
    // Interior samples bound the threshold from both sides, samples at zero from one side only.
    if (interior(i) || (atZero && y > 0)) up = std::min(up, scores[i]);
    if (interior(i) || (atZero && y < 0)) low = std::max(low, scores[i]);
  }
  const float b = (up + low) * 0.5f;
  bool passed = true;
  for (std::size_t i = 0; i < count; ++i) {
    const float gap = scores[i] - b;
    // An interior score must equal b within the tolerance; other positive samples may lie above it
    // and other negative ones below.
    if (interior(i)) {
      passed = passed && std::fabs(gap) <= m_tolerance;
    } else if (labels[i] > 0) {
      passed = passed && gap >= -m_tolerance;
    } else {
      passed = passed && gap <= m_tolerance;
    }
  }
  std::cout << (passed ? " Passed check for optimality " : " Failed check for optimality ") << '\n'
            << " END DEBUG CHECK OPTIMALITY CONDITIONS " << '\n'
            << '\n';
}

}  // namespace tavex::vel::classification::svm
