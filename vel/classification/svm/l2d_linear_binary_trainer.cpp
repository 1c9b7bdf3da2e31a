// Dual coordinate descent for the squared hinge loss. Each step is the exact minimiser of the
// dual along one alpha, clipped to the box [0, cost].

#include "vel/classification/svm/l2d_linear_binary_trainer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>

#include "vel/classification/svm/training_set.h"

namespace tavex::vel::classification::svm {
namespace {

constexpr float kStartAlpha = 1e-8f;
constexpr double kDiagonal = 0.5;

// The largest stored value, or 0: negative values never raise it.
float largestValue(const FlatSamples& samples) {
  float largest = 0.0f;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    for (const FlatEntry& entry : samples[i]) largest = std::max(largest, entry.value);
  }
  return largest;
}

}  // namespace

const float L2DLinearBinaryTrainer::DEFAULT_TOLERANCE = 0.1f;

BinaryModel L2DLinearBinaryTrainer::train(const std::vector<FeatureVector>& features,
                                          const std::vector<float>& labels,
                                          const std::pair<float, float>& costs,
                                          const std::vector<float>& /*presetAlphas*/) {
  checkTrainingInput(features, labels, costs, ClassCheck::BothClasses);
  BinaryModel model;
  model.setCosts(costs);
  model.setKernelType(LINEAR);
  std::vector<float> alphas(features.size(), 0.0f);
  std::vector<float> weights(features.front().size(), 0.0f);
  SVM_L2LOSS(features, labels, costs, alphas, weights, m_tolerance, m_scaling);
  appendSupportVectors(features, labels, alphas, model);
  m_alphas = std::move(alphas);
  return model;
}

void L2DLinearBinaryTrainer::swap(int i, int j, std::vector<unsigned long>& order) {
  std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
}

void L2DLinearBinaryTrainer::SVM_L2LOSS(const std::vector<FeatureVector>& features,
                                        const std::vector<float>& labels,
                                        const std::pair<float, float>& costs,
                                        std::vector<float>& alphas, std::vector<float>& weights,
                                        float tolerance, bool scale) {
  FlatSamples samples(features);
  const std::size_t n = samples.size();
  std::fill(weights.begin(), weights.end(), 0.0f);
  weights.resize(std::max(weights.size(), samples.dimension()), 0.0f);

  const float largest = scale ? largestValue(samples) : 0.0f;
  if (largest > 0.0f) {
    for (std::size_t i = 0; i < n; ++i) {
      for (FlatEntry& entry : samples.mutableSample(i)) entry.value /= largest;
    }
  }

  std::vector<float> diagonal(n, 0.0f);
  std::vector<unsigned long> order(n);
  for (std::size_t i = 0; i < n; ++i) {
    alphas[i] = kStartAlpha;
    for (const FlatEntry& entry : samples[i]) diagonal[i] += entry.value * entry.value;
    addScaled(samples[i], labels[i] * alphas[i], weights);
    order[i] = i;
  }

  std::minstd_rand random(m_seed.value_or(
      static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count())));
  for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
    double violation = 0.0;
    for (std::size_t s = 0; s < n; ++s) {
      swap(static_cast<int>(s), static_cast<int>(s + random() % (n - s)), order);
    }
    for (std::size_t s = 0; s < n; ++s) {
      const std::size_t i = order[s];
      const double cost = costOf(labels[i], costs);
      const double margin = labels[i] * dot<double, float>(samples[i], weights);
      const double old = alphas[i];
      const double q = diagonal[i];
      // The exact minimiser along alpha_i: old - (margin - 1 + 0.5 old) / (q + 0.5).
      double updated = std::min(cost, 2.0 * (1.0 - margin + q * old) / (2.0 * q + 1.0));
      if (updated < 0.0) {
        updated = 0.0;
      } else if (updated < cost) {
        violation = std::max(violation, std::fabs(margin - 1.0 + kDiagonal * old));
      }
      alphas[i] = static_cast<float>(updated);
      const float delta = static_cast<float>(updated - old);
      addScaled(samples[i], labels[i] * delta, weights);
    }
    if (static_cast<double>(tolerance) > violation) break;
  }
}

}  // namespace tavex::vel::classification::svm
