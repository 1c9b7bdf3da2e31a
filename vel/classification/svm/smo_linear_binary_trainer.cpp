// Sequential minimal optimisation with b_up and b_low. The error of sample i is
// F_i = w.x_i - y_i, without the bias.

#include "vel/classification/svm/smo_linear_binary_trainer.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "vel/classification/svm/pair_working_set.h"
#include "vel/classification/svm/training_set.h"

namespace tavex::vel::classification::svm {
namespace {

// Where a sample stands: free, or at which bound with which label.
enum Code : unsigned {
  kFree = 0,
  kPositiveAtZero = 1,
  kNegativeAtCost = 2,
  kPositiveAtCost = 3,
  kNegativeAtZero = 4,
  kNoSet = 5
};

// The samples whose y * alpha can still grow: a positive one above 0, a negative one below its
// cost. inLow holds those whose y * alpha can still shrink, and free samples are in both.
bool inUp(unsigned code) {
  return code == kFree || code == kPositiveAtZero || code == kNegativeAtCost;
}
bool inLow(unsigned code) {
  return code == kFree || code == kPositiveAtCost || code == kNegativeAtZero;
}

}  // namespace

// Holds the state of one training run. It writes the caller's alphas in place and keeps the
// weights equal to the sum of alpha y x, so an error costs one sparse product. Cached errors are
// kept current for free samples; examine recomputes those at a bound before using them. labels and
// alphas are held by reference and must outlive the object, and samples_ must stay declared before
// weights_, which is built from it.
class SMOLinearBinaryTrainer::Run {
 public:
  Run(const std::vector<FeatureVector>& features, const std::vector<float>& labels,
      const std::pair<float, float>& costs, std::vector<float>& alphas)
      : samples_(features),
        labels_(labels),
        costs_(costs),
        alphas_(alphas),
        weights_(weightsOfAlphas(samples_, labels, alphas)),
        errors_(labels.size()),
        codes_(labels.size(), kNoSet) {
    // The order matters: offer reads both the errors and the codes, so they must be filled for
    // every sample first.
    for (std::size_t i = 0; i < size(); ++i) errors_[i] = error(i);
    for (std::size_t i = 0; i < size(); ++i) updateSet(i);
    for (std::size_t i = 0; i < size(); ++i) offer(i);
  }

  std::size_t size() const { return labels_.size(); }
  PairWorkingSet& set() { return set_; }

  bool examine(std::size_t i2, float tolerance) {
    const unsigned code = codes_[i2];
    if (code == kNoSet) return false;
    float f = errors_[i2];
    if (code != kFree) {
      f = errors_[i2] = error(i2);
      // up keeps the smallest error of its set and low the largest, so a fresh error of a bound
      // sample may tighten one of them before a partner is sought.
      if ((code == kPositiveAtZero || code == kNegativeAtCost) && f < set_.up.value) {
        set_.up = {i2, f};
      }
      if ((code == kPositiveAtCost || code == kNegativeAtZero) && f > set_.low.value) {
        set_.low = {i2, f};
      }
    }
    const std::optional<std::size_t> partner =
        set_.partnerOf(f, inUp(code), inLow(code), code == kFree, tolerance);
    // True only when a pair really changed its alphas.
    return partner && step(*partner, i2);
  }

  bool step(std::size_t i1, std::size_t i2);

 private:
  float cost(std::size_t i) const { return costOf(labels_[i], costs_); }
  float error(std::size_t i) const { return dot<float>(samples_[i], weights_) - labels_[i]; }

  void updateSet(std::size_t i) {
    const float alpha = alphas_[i];
    const float y = labels_[i];
    // Erased first, so a sample that has reached a bound drops out of the interior; it is inserted
    // again only if still free.
    set_.interior.erase(i);
    if (alpha > kFloatEpsilon && alpha < cost(i)) {
      codes_[i] = kFree;
      set_.interior.insert(i);
    } else if (alpha <= kFloatEpsilon && y == 1.0f) {
      codes_[i] = kPositiveAtZero;
    } else if (alpha >= cost(i) && y == -1.0f) {
      codes_[i] = kNegativeAtCost;
    } else if (alpha >= cost(i) && y == 1.0f) {
      codes_[i] = kPositiveAtCost;
    } else if (alpha <= kFloatEpsilon && y == -1.0f) {
      codes_[i] = kNegativeAtZero;
    }
  }

  void offer(std::size_t i) { set_.offer(i, errors_[i], inUp(codes_[i]), inLow(codes_[i])); }

  const FlatSamples samples_;
  const std::vector<float>& labels_;
  const std::pair<float, float> costs_;
  std::vector<float>& alphas_;
  std::vector<float> weights_;
  std::vector<float> errors_;
  std::vector<unsigned> codes_;
  PairWorkingSet set_;
};

// Moves two alphas along the line that keeps the sum of y * alpha fixed. Every return of false
// comes before the first write, so a refused pair leaves the state untouched. For x1 = -1, x2 = 1
// with labels -1, 1, zero alphas and costs of 1, the errors are 1 and -1 and eta is -4; both
// alphas become 0.5, the weight 1 and both errors 0.
bool SMOLinearBinaryTrainer::Run::step(std::size_t i1, std::size_t i2) {
  if (i1 == i2) return false;
  const float alpha1 = alphas_[i1], alpha2 = alphas_[i2];
  const float y1 = labels_[i1], y2 = labels_[i2];
  const float C1 = cost(i1), C2 = cost(i2);
  const float s = y1 * y2;
  float L = 0.0f, H = 0.0f;
  // The range of alpha2 that keeps both alphas within [0, cost]. With alphas 0.2 and 0.5 and costs
  // of 1, it is [0.3, 1] for different labels and [0, 0.7] for equal ones.
  if (y1 != y2) {
    L = std::max(0.0f, alpha2 - alpha1);
    H = std::min(C2, C1 + alpha2 - alpha1);
  } else {
    L = std::max(0.0f, alpha1 + alpha2 - C1);
    H = std::min(C2, alpha1 + alpha2);
  }
  if (L == H) return false;

  const auto x1 = samples_[i1];
  const auto x2 = samples_[i2];
  const float k11 = sparseDot(x1, x1), k12 = sparseDot(x1, x2), k22 = sparseDot(x2, x2);
  const float eta = 2 * k12 - k11 - k22;
  // Only a strictly concave segment has an interior maximum; equal samples give eta = 0.
  if (!(eta < 0.0f)) return false;

  const float f1 = errors_[i1], f2 = errors_[i2];
  float a2 = alpha2 - y2 * (f1 - f2) / eta;
  a2 = L > a2 ? L : std::min(a2, H);
  // A relative test: a change too small for single precision counts as no progress.
  if (std::fabs(a2 - alpha2) < kFloatEpsilon * (a2 + alpha2 + kFloatEpsilon)) return false;
  const float a1 = alpha1 + s * (alpha2 - a2);

  const float t1 = y1 * (a1 - alpha1), t2 = y2 * (a2 - alpha2);
  addScaled(x1, t1, weights_);
  addScaled(x2, t2, weights_);
  alphas_[i1] = a1;
  alphas_[i2] = a2;

  // Needs the updated weights, and the interior as it was before the pair is reclassified.
  for (const std::size_t i : set_.interior) errors_[i] = error(i);
  updateSet(i1);
  updateSet(i2);
  // Computed from the old errors and the kernel values, since a sample that was at a bound is not
  // covered by the loop above.
  errors_[i1] = f1 + t1 * k11 + t2 * k12;
  errors_[i2] = f2 + t1 * k12 + t2 * k22;

  // Comes last because offer reads the new codes and errors.
  set_.reoffer(i1, i2, [this](std::size_t i) { offer(i); });
  return true;
}

BinaryModel SMOLinearBinaryTrainer::train(const std::vector<FeatureVector>& features,
                                          const std::vector<float>& labels,
                                          const std::pair<float, float>& costs,
                                          const std::vector<float>& presetAlphas) {
  checkTrainingInput(features, labels, costs, ClassCheck::BothClasses);
  BinaryModel model;
  model.setCosts(costs);
  model.setKernelType(LINEAR);
  // Run changes this local copy; m_alphas is replaced only at the end, so an exception before that
  // leaves the previous result in place.
  std::vector<float> alphas = startingAlphas(presetAlphas, features.size());
  Run run(features, labels, costs, alphas);
  runPairPasses(run, m_tolerance, kMaxPasses);
  model.setThreshold(run.set().threshold());
  appendSupportVectors(features, labels, alphas, model);
  m_alphas = std::move(alphas);
  return model;
}

}  // namespace tavex::vel::classification::svm
