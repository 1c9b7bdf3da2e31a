// The training entry and the Newton iterations of the primal trainer.

#include "vel/classification/svm/primal_linear_binary_trainer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "vel/classification/svm/errors.h"

namespace tavex::vel::classification::svm {
namespace {

// Fits linear weights directly by minimising a squared hinge loss plus a quadratic penalty. The
// public train folds the class costs into the samples, picks a start and calls the private train,
// which repeats a least-squares solve over the active samples, those with a margin below 1, and
// moves towards its solution by a line search. Outputs, flags and the active list describe the
// current weights and must change together with them. Afterwards the weights are packed into a
// model with a single support vector.
constexpr double kMarginTolerance = 1e-8;
// Weights below this share of the largest are dropped from the mean-difference start.
constexpr double kStartSparsity = 0.01;

// One stage of the training: a cap on its steps, and the accuracy and effort allowed to each
// least-squares solve within a step.
struct Phase {
  int maxIterations;
  double cgTolerance;
  std::size_t cgIterations;
  bool refinesAsItGoes;  // from the sixth step on: half the tolerance, twice the iterations
};
constexpr Phase kCoarse{10, 0.02, 8, true};
constexpr Phase kFine{50, 0.0005, 400, false};
// Compared with the zero-based iteration, so 4 is the fifth step.
constexpr int kLastUnrefinedStep = 4;

}  // namespace

const float PrimalLinearBinaryTrainer::MINIMUM_COST = 0.4f;

void PrimalLinearBinaryTrainer::initializeWeights(const Problem& problem,
                                                  std::vector<double>& weights,
                                                  double& bias) const {
  const std::size_t d = problem.samples.dimension();
  std::vector<double> sums[2] = {std::vector<double>(d, 0.0), std::vector<double>(d, 0.0)};
  double biasSums[2] = {0.0, 0.0};
  double counts[2] = {0.0, 0.0};
  for (std::size_t i = 0; i < problem.samples.size(); ++i) {
    const int side = problem.labels[i] > 0 ? 0 : 1;
    biasSums[side] += problem.biasColumn[i];
    for (const FlatEntry& entry : problem.samples[i]) sums[side][entry.index] += entry.value;
    // Counts stored entries plus one for the bias, not samples: two samples of 3 entries each give
    // 8. Each class's sums are divided by this, and startWeights has the overall scale refitted
    // afterwards.
    counts[side] += static_cast<double>(problem.samples[i].size() + 1);
  }
  weights.assign(d, 0.0);
  bias = 0.0;
  // With samples of one class alone there is no difference to take, and the division below would
  // be by zero; the start is then all zeros.
  if (counts[0] == 0.0 || counts[1] == 0.0) return;
  bias = biasSums[0] / counts[0] - biasSums[1] / counts[1];
  double largest = 0.0;
  for (std::size_t j = 0; j < d; ++j) {
    weights[j] = sums[0][j] / counts[0] - sums[1][j] / counts[1];
    largest = std::max(largest, std::fabs(weights[j]));
  }
  // With a largest weight of 2 the floor is 0.02, so 0.015 becomes 0 while 0.02 stays. The bias is
  // held to the same floor but does not help to set it.
  const double floor = kStartSparsity * largest;
  if (std::fabs(bias) < floor) bias = 0.0;
  for (double& w : weights) {
    if (std::fabs(w) < floor) w = 0.0;
  }
}

// Keeps the direction of the weights and fits a scale and a bias to the labels by regularised
// least squares over all samples. The sums are the entries of the 2 by 2 normal equations, which
// are solved by determinants below.
void PrimalLinearBinaryTrainer::optScaleAndThreshold(const Problem& problem,
                                                     std::vector<double>& weights,
                                                     double& bias) const {
  double squares = 0.0;
  for (const double w : weights) squares += w * w;
  double a = problem.lambda * squares;
  double sumO = 0.0, sumY = 0.0, sumOY = 0.0;
  for (std::size_t i = 0; i < problem.samples.size(); ++i) {
    const double o = dot<double>(problem.samples[i], weights);
    const double y = problem.labels[i];
    a += o * o;
    sumO += o;
    sumY += y;
    sumOY += o * y;
  }
  const double n = problem.lambda + static_cast<double>(problem.samples.size());
  const double determinant = n * a - sumO * sumO;
  // A singular system, such as the one from all-zero weights, leaves weights and bias as they
  // came.
  if (std::fabs(determinant) <= std::numeric_limits<double>::epsilon()) return;
  bias = (a * sumY - sumOY * sumO) / determinant;
  // With lambda 1, one weight of 1 and samples 1 and -1 labelled 1 and -1: a = 3, n = 3, sumOY =
  // 2, the determinant is 9, the bias 0 and the scale 6/9.
  const double scale = (sumOY * n - sumY * sumO) / determinant;
  for (double& w : weights) w *= scale;
}

// Multiplies features, bias entry and label of the positive samples by s, which multiplies their
// squared error by s * s. One lambda can then serve both classes. For a cost ratio of 4, s is 2: a
// feature of 0.5 becomes 1 and the label 1 becomes 2. Scaling just some of the three would change
// the problem being solved.
void PrimalLinearBinaryTrainer::scaleFeaturesAndLabels(FlatSamples& samples,
                                                       std::vector<double>& biasColumn,
                                                       std::vector<float>& labels, double s) {
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (!(labels[i] > 0)) continue;
    labels[i] = static_cast<float>(labels[i] * s);
    biasColumn[i] *= s;
    for (FlatEntry& entry : samples.mutableSample(i)) {
      entry.value = static_cast<float>(entry.value * s);
    }
  }
}

// Derives the alphas from finished weights: a sample with a margin below 1 gets its residual over
// lambda, the others 0. With lambda 0.5, target 1 and output 0.6 the alpha is 0.8.
void PrimalLinearBinaryTrainer::getDual(const Problem& problem, const std::vector<double>& weights,
                                        double bias, std::vector<float>& alphas) {
  alphas.clear();
  m_dualLabels.clear();
  for (std::size_t i = 0; i < problem.samples.size(); ++i) {
    const double o = dot<double>(problem.samples[i], weights) + problem.biasColumn[i] * bias;
    const double y = problem.labels[i];
    alphas.push_back(margin(problem, i, o) < 1 ? static_cast<float>(-(o - y) / problem.lambda)
                                               : 0.0f);
    // Targets have the offset subtracted, so adding it back gives the label, still scaled for
    // positive samples.
    m_dualLabels.push_back(static_cast<float>(problem.offsets[i] + y));
  }
}

bool PrimalLinearBinaryTrainer::violates(const Problem& problem, std::size_t i, double output,
                                         bool active) const {
  const double m = margin(problem, i, output);
  // An active sample belongs at a margin of at most 1 and an inactive one at 1 or more. The
  // tolerance keeps samples that sit on the boundary from counting as violations through rounding.
  return active ? m > 1 + m_marginTolerance : m < 1 - m_marginTolerance;
}

// Returns true when some sample is on the wrong side of its flag, so false means optimal. It goes
// on after the first violation because train needs the outputs of all samples for the line search
// and the update.
bool PrimalLinearBinaryTrainer::checkOptimality(const Problem& problem,
                                                const std::vector<double>& weights, double bias,
                                                const std::vector<std::uint64_t>& flags,
                                                std::vector<double>& outputs) const {
  bool violated = false;
  for (std::size_t i = 0; i < flags.size(); ++i) {
    outputs[i] = problem.biasColumn[i] * bias + dot<double>(problem.samples[i], weights);
    violated = violates(problem, i, outputs[i], flags[i] != 0) || violated;
  }
  return violated;
}

double PrimalLinearBinaryTrainer::objFunction(const Problem& problem,
                                              const std::vector<double>& weights,
                                              double bias) const {
  double squares = bias * bias;
  for (const double w : weights) squares += w * w;
  // The bias is penalised like any weight.
  double value = problem.lambda * 0.5 * squares;
  for (std::size_t i = 0; i < problem.samples.size(); ++i) {
    const double o = problem.biasColumn[i] * bias + dot<double>(problem.samples[i], weights);
    if (margin(problem, i, o) < 1) value += 0.5 * (o - problem.labels[i]) * (o - problem.labels[i]);
  }
  return value;
}

// Takes a threshold in the model's convention and stores it negated as a bias. The weights take
// effect in train if their length equals the dimension of the samples; otherwise the run is
// unconstrained.
void PrimalLinearBinaryTrainer::setConstrainingWeights(const std::vector<float>& weights,
                                                       float threshold) {
  if (&weights != &m_constrainingWeights) m_constrainingWeights = weights;
  m_constrainingBias = -threshold;
}

// These replace the computed start if their length fits the samples. A constrained run ignores
// them and starts from zero.
void PrimalLinearBinaryTrainer::setInitialWeights(const std::vector<float>& weights,
                                                  float threshold) {
  if (&weights != &m_initialWeights) m_initialWeights = weights;
  m_initialBias = -threshold;
}

double PrimalLinearBinaryTrainer::margin(const Problem& problem, std::size_t i,
                                         double output) const {
  const double off = problem.offsets[i];
  const double y = problem.labels[i];
  // Both factors regain the offset: the full output times the full label. For positive samples
  // each carries the factor sqrt(ratio), hence the division below: with ratio 4, no offset, target
  // 2 and output 1 the margin is 2 / 4 = 0.5.
  const double value = (output + off) * (off + y);
  // The same as asking whether the label, offset plus target, is positive; the target's own sign
  // may differ from it in a constrained run.
  return y > -off ? value / problem.ratio : value;
}

void PrimalLinearBinaryTrainer::startWeights(const Problem& problem, std::vector<double>& weights,
                                             double& bias) const {
  const std::size_t d = problem.samples.dimension();
  if (m_initialWeights.size() == d && d > 0) {
    weights.assign(m_initialWeights.begin(), m_initialWeights.end());
    bias = m_initialBias;
    return;
  }
  initializeWeights(problem, weights, bias);
  optScaleAndThreshold(problem, weights, bias);
}

BinaryModel PrimalLinearBinaryTrainer::train(const std::vector<FeatureVector>& features,
                                             const std::vector<float>& labels,
                                             const std::pair<float, float>& costs,
                                             const std::vector<float>& presetAlphas) {
  checkTrainingInput(features, labels, costs, ClassCheck::None);
  m_alphas.assign(features.size(), 0.0f);
  // This solver starts from weights, so alphas as a start are refused; getting here has already
  // reset the stored ones to zero.
  if (!presetAlphas.empty()) throw std::runtime_error(errors::kPresetAlphas);

  FlatSamples samples(features);
  const std::size_t n = samples.size();
  const std::size_t d = samples.dimension();
  std::vector<float> targets = labels;
  std::vector<double> biasColumn(n, 1.0);
  std::vector<double> offsets(n, 0.0);
  const double ratio = static_cast<double>(costs.first) / costs.second;
  // The negative cost becomes the inverse of lambda and the ratio supplies the rest: costs (2,
  // 0.5) give lambda 2 and ratio 4, so positive errors weigh 4 / 2 = 2 relative to the penalty.
  const double lambda = 1.0 / costs.second;
  if (ratio != 1.0) scaleFeaturesAndLabels(samples, biasColumn, targets, std::sqrt(ratio));

  const Problem problem{samples, biasColumn, targets, offsets, lambda, ratio};
  std::vector<double> weights;
  double bias = 0.0;
  const bool constrained = !m_constrainingWeights.empty() && m_constrainingWeights.size() == d;
  if (constrained) {
    // The run learns the difference to the constraining model, whose outputs are fixed offsets.
    for (std::size_t i = 0; i < n; ++i) {
      // Computed after the scaling, so offsets and targets of positive samples carry the same
      // factor and can be subtracted.
      offsets[i] = dot<double>(samples[i], m_constrainingWeights) +
                   biasColumn[i] * static_cast<double>(m_constrainingBias);
      targets[i] = static_cast<float>(targets[i] - offsets[i]);
    }
    // A zero difference means starting at the constraining model itself.
    weights.assign(d, 0.0);
  } else {
    startWeights(problem, weights, bias);
  }

  m_marginTolerance = kMarginTolerance;
  train(problem, false, weights, bias);
  if (constrained) {
    // Adds the constraining model back, so the result is a complete model and not the difference.
    bias += m_constrainingBias;
    for (std::size_t j = 0; j < d; ++j) weights[j] += m_constrainingWeights[j];
  }

  BinaryModel model;
  model.setCosts(costs);
  model.setKernelType(LINEAR);
  // The model's threshold is the negated bias, the convention that the two weight setters undo.
  model.setThreshold(static_cast<float>(-bias));
  FeatureVector w(d);
  for (std::size_t j = 0; j < d; ++j) {
    if (weights[j] != 0.0) w.insert_element(j, static_cast<float>(weights[j]));
  }
  model.getSupportVectors().clear();
  // With an alpha of 1 and the weights as the one vector, BinaryModel::getWeights returns the
  // weights themselves.
  model.getSupportVectors().emplace_back(1.0f, std::move(w));
  return model;
}

void PrimalLinearBinaryTrainer::train(const Problem& problem, bool fineOnly,
                                      std::vector<double>& weights, double& bias) {
  const std::size_t n = problem.samples.size();
  std::vector<std::size_t> active;
  std::vector<std::uint64_t> flags(n, 0);
  std::vector<double> outputs(n), trialOutputs(n);
  initializeTrain(problem, active, flags, weights, bias, outputs, trialOutputs);
  // Without active samples there is no loss term to fit, so the weights stay as the initialisation
  // left them.
  if (active.empty()) return;

  std::vector<double> trialWeights;
  double trialBias = 0.0;
  // The fine phase goes on from the weights and active set that the coarse one reached, however
  // that one ended.
  for (const Phase& phase : {kCoarse, kFine}) {
    if (fineOnly && phase.refinesAsItGoes) continue;
    double tolerance = phase.cgTolerance;
    std::size_t cgIterations = phase.cgIterations;
    for (int iteration = 0; iteration < phase.maxIterations; ++iteration) {
      const bool converged =
          solveLS(problem, active, weights, bias, cgIterations, tolerance, trialWeights, trialBias);
      // Takes effect at the next solve: iterations 0 to 5 use 0.02 and 8, iteration 6 uses 0.01
      // and 16, and iteration 9, the last, 0.00125 and 128.
      if (phase.refinesAsItGoes && iteration > kLastUnrefinedStep) {
        tolerance /= 2;
        cgIterations *= 2;
      }
      const bool violated = checkOptimality(problem, trialWeights, trialBias, flags, trialOutputs);
      // Both are needed: an accurate solve, and no sample that changed sides under it. The trial
      // is then the minimum for the right active set and is taken whole, without a line search.
      if (converged && !violated) {
        weights = trialWeights;
        bias = trialBias;
        outputs = trialOutputs;
        break;
      }
      const double step = lineSearch(problem, outputs, trialOutputs, flags, active, weights, bias,
                                     trialWeights, trialBias);
      // A step of 0 would keep the old point and 1 would take the trial; weights and outputs must
      // move by the same step.
      bias += step * (trialBias - bias);
      for (std::size_t j = 0; j < weights.size(); ++j) {
        weights[j] += step * (trialWeights[j] - weights[j]);
      }
      active.clear();
      for (std::size_t i = 0; i < n; ++i) {
        // Outputs are linear in weights and bias, so they can be interpolated without new dot
        // products: from 0.4 towards 1.2, a step of 0.5 gives 0.8.
        outputs[i] += step * (trialOutputs[i] - outputs[i]);
        // Flags and the active list are rebuilt in one pass, since the next solve reads the list
        // and the next optimality check the flags.
        flags[i] = margin(problem, i, outputs[i]) < 1 ? 1 : 0;
        if (flags[i]) active.push_back(i);
      }
      // Ends the whole training, the fine phase included, because no sample is left to solve for.
      if (active.empty()) return;
    }
  }
}

}  // namespace tavex::vel::classification::svm
