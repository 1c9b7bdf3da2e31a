// The numerical steps of the primal trainer: outputs and active set, the conjugate-gradient
// least-squares solve and the exact line search over the piecewise-quadratic objective
//   f(w, b) = lambda / 2 (b^2 + |w|^2) + 1/2 sum over active i of (o_i - y_i)^2.

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>

#include "vel/classification/svm/primal_linear_binary_trainer.h"

namespace tavex::vel::classification::svm {
namespace {

// Covers the work of one Newton step. initializeTrain computes the outputs and picks the samples
// with a margin below 1; solveLS minimises the quadratic over just those samples, and lineSearch
// finds how far to move from the old weights towards that solution. The two linearTrans overloads
// multiply by the active rows and by their transpose, and solveLS reaches the samples through them
// alone. They depend on an ascending active list. lineSearch needs trial outputs computed for the
// solution, since initializeTrain sets them equal to the starting outputs.
constexpr double kDoubleEpsilon = std::numeric_limits<double>::epsilon();

// Sum of squares in single precision, as the stopping test measures the active residual.
float singlePrecisionNorm(const PrimalLinearBinaryTrainer::SampleVector& values) {
  float sum = 0.0f;
  for (auto it = values.begin(); it != values.end(); ++it) {
    const float rounded = static_cast<float>(*it);
    sum += rounded * rounded;
  }
  return sum;
}

// The bias comes in as `extra`, so that it counts as one more coordinate beside the weights.
double squaredNorm(const std::vector<double>& values, double extra) {
  double sum = extra * extra;
  for (const double value : values) sum += value * value;
  return sum;
}

}  // namespace

// Both output lists must already have one entry per sample. The active list is appended to and
// flags are raised but not cleared, so the caller passes an empty list and zeroed flags; leftovers
// would count a sample twice or keep an old one active.
void PrimalLinearBinaryTrainer::initializeTrain(const Problem& problem,
                                                std::vector<std::size_t>& active,
                                                std::vector<std::uint64_t>& flags,
                                                const std::vector<double>& weights, double bias,
                                                std::vector<double>& outputs,
                                                std::vector<double>& trialOutputs) const {
  for (std::size_t i = 0; i < problem.samples.size(); ++i) {
    outputs[i] = trialOutputs[i] =
        problem.biasColumn[i] * bias + dot<double>(problem.samples[i], weights);
    if (margin(problem, i, outputs[i]) < 1) {
      active.push_back(i);
      flags[i] = 1;
    }
  }
}

PrimalLinearBinaryTrainer::SampleVector PrimalLinearBinaryTrainer::linearTrans(
    const Problem& problem, const std::vector<std::size_t>& active, const std::vector<double>& p,
    double pb) const {
  SampleVector outputs(problem.samples.size(), active.size());
  for (const std::size_t j : active) {
    // push_back on a uBLAS compressed vector appends at the end and needs rising indices, so an
    // unsorted or repeated index in the active list would break the vector.
    outputs.push_back(j, problem.biasColumn[j] * pb + dot<double>(problem.samples[j], p));
  }
  return outputs;
}

void PrimalLinearBinaryTrainer::linearTrans(const Problem& problem, const SampleVector& z,
                                            std::vector<double>& r, double& rb) const {
  // r and rb are added to, not reset: solveLS seeds them with -lambda w and -lambda b first.
  for (auto it = z.begin(); it != z.end(); ++it) {
    addScaled(problem.samples[it.index()], *it, r);
    rb += *it * problem.biasColumn[it.index()];
  }
}

// Keeps the solution, the active errors z and the residual r in step. For one active sample with x
// = 1, h = 0, y = 1 and lambda = 1, starting from zero, z = r = q = 1 and gamma = 1 / (1 + 1) =
// 0.5. The weight becomes 0.5, z becomes 0.5 and r = 0.5 - 0.5 = 0 after one iteration.
bool PrimalLinearBinaryTrainer::solveLS(const Problem& problem,
                                        const std::vector<std::size_t>& active,
                                        const std::vector<double>& weights, double bias,
                                        std::size_t cgIterations, double epsilon,
                                        std::vector<double>& solution, double& solutionBias) const {
  const double lambda = problem.lambda;
  solution = weights;
  solutionBias = bias;

  // The residual r = X^T z - lambda w of the normal equations, with z the active errors.
  SampleVector z = linearTrans(problem, active, weights, bias);
  for (auto it = z.begin(); it != z.end(); ++it) *it = problem.labels[it.index()] - *it;
  std::vector<double> r(weights.size());
  double rb = 0.0;
  auto residual = [&](const std::vector<double>& w, double b) {
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = -lambda * w[i];
    rb = -lambda * b;
    linearTrans(problem, z, r, rb);
  };
  residual(weights, bias);
  double omega1 = squaredNorm(r, rb);
  std::vector<double> p = r;
  double pb = rb;
  double omegaP = omega1;
  // With no iterations allowed the result is the starting point, reported as not converged.
  if (cgIterations == 0) return false;

  bool optimal = false;
  for (std::size_t iteration = 1;; ++iteration) {
    if (omega1 == 0.0) return true;  // already at the solution; the next step would be 0/0
    const SampleVector q = linearTrans(problem, active, p, pb);
    // The minimum along p: the squared residual over the curvature |q|^2 + lambda |p|^2, with the
    // bias counted in p.
    const double gamma = omega1 / (singlePrecisionNorm(q) + lambda * omegaP);
    solutionBias += gamma * pb;
    for (std::size_t i = 0; i < p.size(); ++i) solution[i] += gamma * p[i];
    // z and q store the same samples, in the same order.
    auto qt = q.begin();
    // The errors are linear in the weights, so the product q already at hand updates them without
    // another pass over the samples.
    for (auto zt = z.begin(); zt != z.end(); ++zt, ++qt) *zt -= gamma * *qt;
    const double omegaZ = singlePrecisionNorm(z);
    residual(solution, solutionBias);
    const double omega1New = squaredNorm(r, rb);
    // The comparison is strict: when residual and errors are both 0 it gives false, and the zero
    // test at the top of the next iteration returns true, if an iteration is left.
    optimal = omega1New < epsilon * epsilon * omegaZ;
    const double scale = omega1New / omega1;
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = r[i] + scale * p[i];
    if (iteration >= cgIterations) break;
    // The bias follows the same recurrence as p, and both must be updated before omegaP is
    // measured.
    pb = rb + scale * pb;
    omegaP = squaredNorm(p, pb);
    omega1 = omega1New;
    if (optimal) break;
  }
  return optimal;
}

// Between breakpoints f is quadratic in t, so its slope is a straight line there. L and R hold
// that line's values at t = 0 and t = 1, even when the piece itself does not reach them. As f is
// convex the slope never falls, so the search can stop at the first breakpoint where it is no
// longer negative.
double PrimalLinearBinaryTrainer::lineSearch(
    const Problem& problem, const std::vector<double>& outputs,
    const std::vector<double>& trialOutputs, const std::vector<std::uint64_t>& flags,
    const std::vector<std::size_t>& active, const std::vector<double>& weights, double bias,
    const std::vector<double>& trialWeights, double trialBias) const {
  const std::vector<float>& y = problem.labels;
  struct Breakpoint {
    double t;
    std::size_t index;
    double sign;  // -1 for a sample that leaves the active set, +1 for one that enters
  };
  std::vector<Breakpoint> breakpoints;
  breakpoints.reserve(outputs.size());
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    double change = trialOutputs[i] - outputs[i];
    // Keeps the division by change finite for an output that hardly moves; equal outputs count as
    // rising. An error of 1 then gives t near 4.5e15, which sorts behind ordinary breakpoints.
    if (std::abs(change) < kDoubleEpsilon) {
      change = outputs[i] > trialOutputs[i] ? -kDoubleEpsilon : kDoubleEpsilon;
    }
    // The labels are stored less the offsets, so adding the offset back restores the sign of the
    // class. A positive product means that the margin grows along the step.
    const double direction = (problem.offsets[i] + y[i]) * change;
    // Where the output meets its label. With y = 1, offset 0, output 0 and trial output 2, t is
    // 0.5 and an active sample leaves there.
    const double t = (y[i] - outputs[i]) / change;
    if (flags[i] && direction > 0) breakpoints.push_back({t, i, -1.0});
    if (!flags[i] && direction < 0) breakpoints.push_back({t, i, +1.0});
  }
  std::sort(breakpoints.begin(), breakpoints.end(), [](const Breakpoint& a, const Breakpoint& b) {
    return a.t < b.t || (a.t == b.t && a.index < b.index);
  });

  // The slopes of f at t = 0 (L) and t = 1 (R) for the current active set.
  double L = problem.lambda * (bias * (trialBias - bias));
  double R = problem.lambda * (trialBias * (trialBias - bias));
  for (std::size_t j = 0; j < weights.size(); ++j) {
    L += problem.lambda * weights[j] * (trialWeights[j] - weights[j]);
    R += problem.lambda * trialWeights[j] * (trialWeights[j] - weights[j]);
  }
  for (const std::size_t j : active) {
    L += (outputs[j] - y[j]) * (trialOutputs[j] - outputs[j]);
    R += (trialOutputs[j] - y[j]) * (trialOutputs[j] - outputs[j]);
  }
  for (const Breakpoint& point : breakpoints) {
    const double slope = L + point.t * (R - L);
    if (slope >= 0) {
      if (point.t == 0.0 && L >= 0) return 0.0;  // the current point is the minimum already
      // slope - L equals t (R - L), so this is the zero of the current line, -L / (R - L). With L
      // = -2, R = 1 and t = 0.8 the slope is 0.4 and the step 1.6 / 2.4 = 2/3. At t = 0 it would
      // be 0 / 0, hence the check before it.
      return -point.t * L / (slope - L);
    }
    const std::size_t i = point.index;
    // At its own breakpoint the sample's error is 0, so the slope does not jump. With y = 1 and
    // outputs 0 and 2, its shares are -2 and 2, and -2 + 0.5 * 4 = 0.
    L += point.sign * (outputs[i] - y[i]) * (trialOutputs[i] - outputs[i]);
    R += point.sign * (trialOutputs[i] - y[i]) * (trialOutputs[i] - outputs[i]);
  }
  std::cout << " line search did not find optimal delta " << std::endl;
  return 0.0;
}

}  // namespace tavex::vel::classification::svm
