// Trainers of one two-class model from labelled sparse samples: +1 for the positive class, -1
// otherwise, with a (positive, negative) pair of costs.
#pragma once

#include <utility>
#include <vector>

#include "vel/classification/svm/binary_model.h"

namespace tavex::vel::classification::svm {

class BinaryTrainer {
 public:
  // `presetAlphas`: starting dual variables, one per sample, or empty.
  virtual BinaryModel train(const std::vector<FeatureVector>& features,
                            const std::vector<float>& labels, const std::pair<float, float>& costs,
                            const std::vector<float>& presetAlphas) = 0;
  // The dual variables of the last training, one per sample.
  virtual std::vector<float> getAlphas() const = 0;
  virtual ~BinaryTrainer() = default;
};

}  // namespace tavex::vel::classification::svm
