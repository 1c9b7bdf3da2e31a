// Maximum entropy discrimination by pairwise steps with the two-threshold bookkeeping of
// improved SMO. The score of sample i is
//   F_i = 1 / ((C_i - alpha_i) y_i) + (w.x_i - |y_i| / y_i) - 1 / (y_i C_i).

#include "vel/classification/svm/med_linear_binary_trainer.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>

namespace tavex::vel::classification::svm {
namespace {

// Trains a two-class linear model by repeatedly choosing two alphas and moving them to the best
// point of their joint dual objective. train builds a Run and hands it to runPairPasses; within
// the Run, examine seeks a partner for a sample and step solves the pair. The kind of a sample,
// interior or at zero with a positive or negative label, decides which of the two thresholds it
// may bound. Weights, label sum, scores and kinds all derive from the alphas, so step must update
// them together.
enum Kind : std::size_t { kInterior = 0, kPositiveAtZero = 1, kNegativeAtZero = 2 };

// An interior sample may bound both thresholds, one at zero only a single one. The initial kind,
// SET_COUNT, belongs to neither.
bool inUp(std::size_t kind) { return kind == kInterior || kind == kPositiveAtZero; }
bool inLow(std::size_t kind) { return kind == kInterior || kind == kNegativeAtZero; }

}  // namespace

const float MEDLinearBinaryTrainer::DEFAULT_TOLERANCE = 0.005f;
const float MEDLinearBinaryTrainer::DEFAULT_BIAS_VARIANCE = 1.0f;
// train raises lower costs to this value, so costs of 0.1 and 2 become 0.4 and 2.
const float MEDLinearBinaryTrainer::MINIMUM_COST = 0.4f;

// The state of one training run.
class MEDLinearBinaryTrainer::Run {
 public:
  Run(const std::vector<FeatureVector>& features, const std::vector<float>& labels,
      const std::pair<float, float>& costs, std::vector<float>& alphas, float biasVariance)
      : samples_(features),
        labels_(labels),
        costs_(costs),
        alphas_(alphas),
        variance_(biasVariance),
        weights_(weightsOfAlphas(samples_, labels, alphas)),
        scores_(labels.size()),
        kinds_(labels.size(), SET_COUNT) {
    // The loops depend on each other: offer reads the score and the kind, so both must be set for
    // a sample before it is offered.
    for (std::size_t i = 0; i < size(); ++i) scores_[i] = score(i);
    for (std::size_t i = 0; i < size(); ++i) updateSet(i);
    for (std::size_t i = 0; i < size(); ++i) offer(i);
    for (std::size_t i = 0; i < size(); ++i) labelSum_ += labels_[i] * alphas_[i];
  }

  std::size_t size() const { return labels_.size(); }
  PairWorkingSet& set() { return set_; }

  float cost(std::size_t i) const { return costOf(labels_[i], costs_); }

  // Needs a nonzero label and an alpha different from the cost, or it divides by zero. With label
  // 1, cost 1, alpha 0.5 and w.x = 0.3 the score is 2 + (0.3 - 1) - 1 = 0.3. At alpha 0 the two
  // reciprocals cancel, leaving w.x - 1.
  float score(std::size_t i) const {
    const float y = labels_[i];
    const float c = cost(i);
    return 1.0f / ((c - alphas_[i]) * y) +
           ((dot<float>(samples_[i], weights_) - std::fabs(y) / y) - 1.0f / (y * c));
  }

  void updateSet(std::size_t i) {
    const float alpha = alphas_[i];
    // Erased first and inserted again only if it qualifies, so a sample that has reached zero does
    // not linger in the interior set. Alphas up to kFloatEpsilon count as zero.
    set_.interior.erase(i);
    if (alpha > kFloatEpsilon && alpha < cost(i)) {
      kinds_[i] = kInterior;
      set_.interior.insert(i);
    } else if (alpha <= kFloatEpsilon && labels_[i] > 0) {
      kinds_[i] = kPositiveAtZero;
    } else if (alpha <= kFloatEpsilon && labels_[i] < 0) {
      kinds_[i] = kNegativeAtZero;
    }
  }

  void offer(std::size_t i) { set_.offer(i, scores_[i], inUp(kinds_[i]), inLow(kinds_[i])); }

  bool examine(std::size_t i2, float tolerance) {
    const std::size_t kind = kinds_[i2];
    float f = scores_[i2];
    // step refreshes stored scores only for interior samples and for its own pair, so any other
    // score may be stale. It is recomputed here and may raise the low bound or lower the up bound
    // before a partner is sought.
    if (kind != kInterior) {
      f = scores_[i2] = score(i2);
      if (kind == kNegativeAtZero && f > set_.low.value) set_.low = {i2, f};
      if (kind == kPositiveAtZero && f < set_.up.value) set_.up = {i2, f};
    }
    const std::optional<std::size_t> partner =
        set_.partnerOf(f, inUp(kind), inLow(kind), kind == kInterior, tolerance);
    return partner && step(*partner, i2);
  }

  bool step(std::size_t i1, std::size_t i2);

 private:
  struct Pair;

  // Must stay declared before weights_, whose initialiser reads it; members are initialised in
  // declaration order.
  const FlatSamples samples_;
  const std::vector<float>& labels_;
  const std::pair<float, float> costs_;
  std::vector<float>& alphas_;
  // Added to each kernel product in step, as if every sample had one more feature with the
  // constant value sqrt(variance_).
  const double variance_;
  std::vector<float> weights_;
  std::vector<float> scores_;
  std::vector<std::size_t> kinds_;
  PairWorkingSet set_;
  // The sum of label times alpha, kept up to date so that step need not add up all samples for
  // each pair.
  float labelSum_ = 0.0f;
};

// The dual restricted to two alphas, with the rest held fixed:
//   Phi = -A1 a1^2 / 2 - A2 a2^2 / 2 - B a1 a2 - G1 a1 - G2 a2 + ln(1 - a1 / C1) + ln(1 - a2 / C2).
struct MEDLinearBinaryTrainer::Run::Pair {
  double A1, A2, B, G1, G2, C1, C2;

  // Each logarithm falls to minus infinity as its alpha nears its cost, which keeps the maximum
  // away from the upper bounds.
  double objective(double a1, double a2) const {
    return -0.5 * A1 * a1 * a1 - 0.5 * A2 * a2 * a2 - B * a1 * a2 - G1 * a1 - G2 * a2 +
           std::log(1.0 - a1 / C1) + std::log(1.0 - a2 / C2);
  }

  // Where Phi is stationary along one alpha with the other at 0: A a^2 + (G - C A) a - (1 + C G).
  static void edgeRoots(double A, double G, double C, std::vector<double>& roots) {
    // Follows from -A a - G - 1 / (C - a) = 0 multiplied by C - a. With A = 1, G = -2 and C = 1, b
    // is -3 and disc is 5; the roots are about 2.618 and 0.382, and only the second lies inside
    // (0, 1).
    const double b = G - C * A;
    const double disc = b * b + 4.0 * A * (1.0 + C * G);
    roots.clear();
    if (!(disc > 0.0)) return;
    for (const double root : {(std::sqrt(disc) - b) * 0.5 / A, (-b - std::sqrt(disc)) * 0.5 / A}) {
      if (root > 0.0 && root < C) roots.push_back(root);
    }
  }

  // Interior stationary points. The first condition gives a2 = N(a1) / D(a1); put into the second
  // it leaves the quartic (C2 D - N)(A2 N + (B a1 + G2) D) + D^2 = 0.
  void interiorPoints(std::vector<std::pair<double, double>>& points) const {
    // D is B (C1 - a1), so with B = 0 the substitution used below would divide by zero.
    if (B == 0.0) {
      // The alphas do not interact: each has its own quadratic.
      std::vector<double> first;
      std::vector<double> second;
      edgeRoots(A1, G1, C1, first);
      edgeRoots(A2, G2, C2, second);
      for (const double a1 : first) {
        for (const double a2 : second) points.emplace_back(a1, a2);
      }
      return;
    }
    const double n2 = A1, n1 = G1 - C1 * A1, n0 = -(1.0 + C1 * G1);
    const double d1 = -B, d0 = B * C1;
    // P = C2 D - N and Q = A2 N + (B t + G2) D, each of degree two.
    const double p2 = -n2, p1 = C2 * d1 - n1, p0 = C2 * d0 - n0;
    const double q2 = A2 * n2 + B * d1, q1 = A2 * n1 + B * d0 + G2 * d1, q0 = A2 * n0 + G2 * d0;
    // Coefficients of P Q + D^2, collected by power of a1. c4 equals -A1 (A1 A2 - B^2), and step
    // refuses a pair for which that product is zero, so the divisions by c4 below are defined.
    const double c4 = p2 * q2;
    const double c3 = p2 * q1 + p1 * q2;
    const double c2 = p2 * q0 + p1 * q1 + p0 * q2 + d1 * d1;
    const double c1 = p1 * q0 + p0 * q1 + 2.0 * d0 * d1;
    const double c0 = p0 * q0 + d0 * d0;
    std::vector<double> roots;
    getQuarticRoots(c0 / c4, c1 / c4, c2 / c4, c3 / c4, roots);
    for (const double r : roots) {
      if (!(r > 0.0)) continue;
      // Recovers a2 from the first condition as N / D. Only points strictly inside the box on both
      // axes are kept.
      const double a2 = (n2 * r * r + n1 * r + n0) / (d0 + d1 * r);
      if (a2 > 0.0 && a2 < C2 && r < C1) points.emplace_back(r, a2);
    }
  }
};

bool MEDLinearBinaryTrainer::Run::step(std::size_t i1, std::size_t i2) {
  // Returns false, with nothing changed, for a sample paired with itself, a degenerate pair or too
  // small a gain.
  if (i1 == i2) return false;
  const auto x1 = samples_[i1];
  const auto x2 = samples_[i2];
  const double y1 = labels_[i1], y2 = labels_[i2];
  const double a1o = alphas_[i1], a2o = alphas_[i2];
  const double k11 = sparseDot(x1, x1), k22 = sparseDot(x2, x2), k12 = sparseDot(x1, x2);
  const double s1 = dot<float>(x1, weights_), s2 = dot<float>(x2, weights_);

  // The pair's own share taken out.
  const double rest = labelSum_ - y1 * a1o - y2 * a2o;
  // The score of each sample from all the other samples: the contributions of the pair's current
  // alphas are subtracted from w.x.
  const double m1 = s1 - k11 * y1 * a1o - k12 * y2 * a2o;
  const double m2 = s2 - k22 * y2 * a2o - k12 * y1 * a1o;
  Pair pair;
  pair.C1 = cost(i1);
  pair.C2 = cost(i2);
  pair.A1 = y1 * y1 * (variance_ + k11);
  pair.A2 = y2 * y2 * (variance_ + k22);
  pair.B = y1 * y2 * (variance_ + k12);
  pair.G1 = variance_ * y1 * rest + m1 * y1 - std::fabs(y1) - 1.0 / pair.C1;
  pair.G2 = variance_ * y2 * rest + m2 * y2 - std::fabs(y2) - 1.0 / pair.C2;
  if (pair.A1 * (pair.A1 * pair.A2 - pair.B * pair.B) == 0.0) return false;

  // Candidates are the interior stationary points, those on the two edges where one alpha is 0,
  // and the corner (0, 0). The upper edges need none, as the objective is minus infinity there.
  std::vector<std::pair<double, double>> candidates;
  pair.interiorPoints(candidates);
  std::vector<double> roots;
  Pair::edgeRoots(pair.A2, pair.G2, pair.C2, roots);
  for (const double a2 : roots) candidates.emplace_back(0.0, a2);
  Pair::edgeRoots(pair.A1, pair.G1, pair.C1, roots);
  for (const double a1 : roots) candidates.emplace_back(a1, 0.0);
  candidates.emplace_back(0.0, 0.0);

  const float start = static_cast<float>(pair.objective(a1o, a2o));
  float best = start;
  std::pair<double, double> choice{a1o, a2o};
  for (const auto& candidate : candidates) {
    const float value = static_cast<float>(pair.objective(candidate.first, candidate.second));
    if (value > best) {
      best = value;
      choice = candidate;
    }
  }
  // Written as a negated comparison so that a NaN gain is refused too.
  if (!(best - start > kFloatEpsilon)) return false;

  const float d1 = static_cast<float>(choice.first - a1o);
  const float d2 = static_cast<float>(choice.second - a2o);
  addScaled(x1, static_cast<float>(y1) * d1, weights_);
  addScaled(x2, static_cast<float>(y2) * d2, weights_);
  labelSum_ += d1 * static_cast<float>(y1) + d2 * static_cast<float>(y2);
  alphas_[i1] = static_cast<float>(choice.first);
  alphas_[i2] = static_cast<float>(choice.second);

  // The weights and alphas are already new here, and score reads both. The pair is scored again
  // below, because a member that was at zero is not in this set.
  for (const std::size_t i : set_.interior) scores_[i] = score(i);
  updateSet(i1);
  updateSet(i2);
  scores_[i1] = score(i1);
  scores_[i2] = score(i2);

  // Comes last because the callback offers the stored scores and kinds, which must already
  // describe the new alphas.
  set_.reoffer(i1, i2, [this](std::size_t i) { offer(i); });
  return true;
}

BinaryModel MEDLinearBinaryTrainer::train(const std::vector<FeatureVector>& features,
                                          const std::vector<float>& labels,
                                          const std::pair<float, float>& costs,
                                          const std::vector<float>& presetAlphas) {
  checkTrainingInput(features, labels, costs, ClassCheck::BothClasses);
  const std::pair<float, float> raised{std::max(costs.first, MINIMUM_COST),
                                       std::max(costs.second, MINIMUM_COST)};
  BinaryModel model;
  model.setCosts(raised);
  model.setKernelType(LINEAR);

  std::vector<float> alphas = startingAlphas(presetAlphas, features.size());
  // The Run works on alphas by reference, so this vector holds the result once the passes end. It
  // uses the raised costs, the same ones stored in the model.
  Run run(features, labels, raised, alphas, m_biasVariance);
  runPairPasses(run, m_tolerance, -1);

  model.setThreshold(run.set().threshold());
  appendSupportVectors(features, labels, alphas, model);
  m_alphas = std::move(alphas);
  return model;
}

}  // namespace tavex::vel::classification::svm
