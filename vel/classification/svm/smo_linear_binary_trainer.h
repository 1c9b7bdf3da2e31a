// A linear two-class SVM with a cost per class, trained by sequential minimal optimisation with
// two thresholds. The weights are kept explicitly, so every kernel value is a sparse dot product.
#pragma once

#include "vel/classification/svm/binary_trainer.h"

namespace tavex::vel::classification::svm {

class SMOLinearBinaryTrainer : public BinaryTrainer {
 public:
  // Rounding can make the pair steps cycle; a run ends after this many passes in any case.
  static constexpr long kMaxPasses = 10000;

  SMOLinearBinaryTrainer() = default;

  void setTolerance(float tolerance) { m_tolerance = tolerance; }

  // Preset alphas with one entry per sample are the start; others are ignored. Samples labelled
  // other than +1 and -1 are carried along but never optimised.
  BinaryModel train(const std::vector<FeatureVector>& features, const std::vector<float>& labels,
                    const std::pair<float, float>& costs,
                    const std::vector<float>& presetAlphas) override;
  std::vector<float> getAlphas() const override { return m_alphas; }

 private:
  class Run;

  float m_tolerance = 0.005f;
  std::vector<float> m_alphas;
};

}  // namespace tavex::vel::classification::svm
