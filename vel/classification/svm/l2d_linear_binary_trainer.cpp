// Dual coordinate descent for the squared hinge loss. Each step is the exact minimiser of the
// dual along one alpha, clipped to the box [0, cost].

#include "vel/classification/svm/l2d_linear_binary_trainer.h"

#include <chrono>

#include "vel/classification/svm/dual_coordinate_descent.h"

namespace tavex::vel::classification::svm {

// Trains a two-class linear model by running descent sweeps until the violation falls below the
// tolerance or the sweep limit is reached. train checks the input, lets SVM_L2LOSS fill the
// alphas, and builds the model from those alphas and the original features.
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
  // front() needs at least one sample, so the input check must stay ahead of this line.
  std::vector<float> weights(features.front().size(), 0.0f);
  SVM_L2LOSS(features, labels, costs, alphas, weights, m_tolerance, m_scaling);
  appendSupportVectors(features, labels, alphas, model);
  // Moved only after appendSupportVectors has read them.
  m_alphas = std::move(alphas);
  return model;
}

// Both indices must lie in [0, order.size()); a negative one would turn into a huge index in the
// cast.
void L2DLinearBinaryTrainer::swap(int i, int j, std::vector<unsigned long>& order) {
  std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(j)]);
}

void L2DLinearBinaryTrainer::SVM_L2LOSS(const std::vector<FeatureVector>& features,
                                        const std::vector<float>& labels,
                                        const std::pair<float, float>& costs,
                                        std::vector<float>& alphas, std::vector<float>& weights,
                                        float tolerance, bool scale) {
  // A given seed repeats the same sweep orders; otherwise the clock makes them differ between
  // runs.
  SweepOrder random(m_seed.value_or(
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count())));
  DualCoordinateDescent descent(FlatSamples(features), labels, costs, scale, alphas, weights);
  for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
    // With a tolerance of 0.1, a sweep returning 0.08 ends the run and one returning 0.2 does not.
    // A tolerance of 0 always runs all 500 sweeps, as a violation is never below 0.
    if (static_cast<double>(tolerance) > descent.sweep(random)) break;
  }
}

}  // namespace tavex::vel::classification::svm
