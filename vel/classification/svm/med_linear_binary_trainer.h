// A linear two-class classifier by maximum entropy discrimination: the alphas maximise a concave
// dual with a logarithmic barrier at each sample's cost and a Gaussian prior on the bias. Pairs
// are optimised in closed form through the real roots of a quartic.
#pragma once

#include <cstddef>
#include <vector>

#include "vel/classification/svm/binary_trainer.h"
#include "vel/classification/svm/pair_working_set.h"
#include "vel/classification/svm/training_set.h"

namespace tavex::vel::classification::svm {

class MEDLinearBinaryTrainer : public BinaryTrainer {
 public:
  static const float DEFAULT_TOLERANCE;        // 0.005
  static const float DEFAULT_BIAS_VARIANCE;    // 1.0
  static constexpr std::size_t SET_COUNT = 3;  // also the kind of a sample in no set
  static const float MINIMUM_COST;             // 0.4: lower costs are raised to it

  MEDLinearBinaryTrainer() = default;

  void setTolerance(float tolerance) { m_tolerance = tolerance; }
  void setBiasVariance(float variance) { m_biasVariance = variance; }

  // Preset alphas with one entry per sample are the start; others are ignored.
  BinaryModel train(const std::vector<FeatureVector>& features, const std::vector<float>& labels,
                    const std::pair<float, float>& costs,
                    const std::vector<float>& presetAlphas) override;
  std::vector<float> getAlphas() const override { return m_alphas; }

  // The real roots of x^4 + c3 x^3 + c2 x^2 + c1 x + c0, without double roots: 0, 2 or 4.
  static void getQuarticRoots(double c0, double c1, double c2, double c3,
                              std::vector<double>& roots);

  // A diagnostic that prints to standard output whether the alphas are optimal.
  void checkOptimality(std::size_t dimension, std::size_t count,
                       const std::vector<FeatureVector>& features, const std::vector<float>& labels,
                       const std::pair<float, float>& costs);

 private:
  class Run;

  float m_tolerance = DEFAULT_TOLERANCE;
  float m_biasVariance = DEFAULT_BIAS_VARIANCE;
  std::vector<float> m_alphas;
};

}  // namespace tavex::vel::classification::svm
