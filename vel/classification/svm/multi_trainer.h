// One-vs-rest training of a MultiModel: one two-class model per class, each trained by the
// caller's BinaryTrainer with the samples of that class against all others.
#pragma once

#include <set>
#include <utility>
#include <vector>

#include "vel/classification/svm/binary_trainer.h"
#include "vel/classification/svm/multi_model.h"

namespace tavex::vel::classification::svm {

class MultiTrainer {
 public:
  enum EventType { CLASS_TRAINED = 0 };  // value: the index of the class just trained
  using Listener = void (*)(const MultiTrainer& trainer, EventType event, long value);

  virtual void addListener(Listener listener) = 0;
  virtual void removeListener(Listener listener) = 0;
  // labels[k][c] is +1 when sample k is of class c, else -1; costs[c] is (positive, negative) of
  // class c; presetAlphas[k][c], or empty.
  virtual MultiModel train(const std::vector<FeatureVector>& features,
                           const std::vector<std::vector<float>>& labels,
                           const std::vector<std::pair<float, float>>& costs,
                           const std::vector<std::vector<float>>& presetAlphas) = 0;
  // alphas[k][c] of the last training.
  virtual std::vector<std::vector<float>> getAlphas() const = 0;
  virtual ~MultiTrainer() = default;
};

class LinearMultiTrainer : public MultiTrainer {
 public:
  // The trainer is borrowed and must outlive this one.
  explicit LinearMultiTrainer(BinaryTrainer& trainer) : m_trainer(&trainer) {}
  LinearMultiTrainer(const LinearMultiTrainer&) = default;
  // Keeps this trainer's own binary trainer.
  LinearMultiTrainer& operator=(const LinearMultiTrainer& other);

  void setBinaryTrainer(BinaryTrainer& trainer) { m_trainer = &trainer; }

  void addListener(Listener listener) override { m_listeners.insert(listener); }
  void removeListener(Listener listener) override { m_listeners.erase(listener); }
  // Calls each listener once, in ascending order of address.
  void notify(EventType event, long value) const;

  // Throws [01003], [01005] or [01002] before any training, and passes on the binary trainer's
  // failures, keeping the alphas of the last success.
  MultiModel train(const std::vector<FeatureVector>& features,
                   const std::vector<std::vector<float>>& labels,
                   const std::vector<std::pair<float, float>>& costs,
                   const std::vector<std::vector<float>>& presetAlphas) override;
  std::vector<std::vector<float>> getAlphas() const override { return m_alphas; }

 private:
  BinaryTrainer* m_trainer;
  std::set<Listener> m_listeners;
  std::vector<std::vector<float>> m_alphas;
};

}  // namespace tavex::vel::classification::svm
