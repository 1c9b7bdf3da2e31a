// A linear two-class SVM with squared hinge loss, trained by randomised dual coordinate descent:
// each alpha lies in [0, cost], with 0.5 on the diagonal of the dual.
#pragma once

#include <cstdint>
#include <optional>

#include "vel/classification/svm/binary_trainer.h"

namespace tavex::vel::classification::svm {

class L2DLinearBinaryTrainer : public BinaryTrainer {
 public:
  static const float DEFAULT_TOLERANCE;  // 0.1
  static constexpr int kMaxSweeps = 500;

  L2DLinearBinaryTrainer() = default;
  // `scaling` divides every value by the largest of the training set while training. The
  // support vectors keep the values as given.
  explicit L2DLinearBinaryTrainer(bool scaling) : m_scaling(scaling) {}

  void setTolerance(float tolerance) { m_tolerance = tolerance; }
  // The order of the sweeps is drawn from the clock at each run, unless a seed is given here.
  void setRandomSeed(std::uint64_t seed) { m_seed = seed; }

  // Ignores the preset alphas. The threshold stays 0: the model has no bias.
  BinaryModel train(const std::vector<FeatureVector>& features, const std::vector<float>& labels,
                    const std::pair<float, float>& costs,
                    const std::vector<float>& presetAlphas) override;
  std::vector<float> getAlphas() const override { return m_alphas; }

  // The solver: fills `alphas` (one per sample) and `weights` (one per dimension).
  void SVM_L2LOSS(const std::vector<FeatureVector>& features, const std::vector<float>& labels,
                  const std::pair<float, float>& costs, std::vector<float>& alphas,
                  std::vector<float>& weights, float tolerance, bool scale);

  static void swap(int i, int j, std::vector<unsigned long>& order);

 private:
  bool m_scaling = false;
  float m_tolerance = DEFAULT_TOLERANCE;
  std::optional<std::uint64_t> m_seed;
  std::vector<float> m_alphas;
};

}  // namespace tavex::vel::classification::svm
