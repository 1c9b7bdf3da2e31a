// One-vs-rest training over a borrowed two-class trainer.

#include <stdexcept>

#include "vel/classification/svm/errors.h"
#include "vel/classification/svm/multi_trainer.h"

namespace tavex::vel::classification::svm {
namespace {

// Column `c` of a sample-major table whose rows must reach it: [01005] otherwise.
std::vector<float> columnOf(const std::vector<std::vector<float>>& rows, std::size_t c) {
  std::vector<float> column;
  column.reserve(rows.size());
  for (const auto& row : rows) {
    // Only rows that are too short are refused; values beyond the class count, which the first
    // label row sets, are ignored.
    if (c >= row.size()) throw std::runtime_error(errors::kLabelCount);
    column.push_back(row[c]);
  }
  return column;
}

}  // namespace

LinearMultiTrainer& LinearMultiTrainer::operator=(const LinearMultiTrainer& other) {
  // m_trainer is not assigned, so the target goes on using the trainer it already had.
  m_listeners = other.m_listeners;
  m_alphas = other.m_alphas;
  return *this;
}

void LinearMultiTrainer::notify(EventType event, long value) const {
  for (const Listener listener : m_listeners) listener(*this, event, value);
}

MultiModel LinearMultiTrainer::train(const std::vector<FeatureVector>& features,
                                     const std::vector<std::vector<float>>& labels,
                                     const std::vector<std::pair<float, float>>& costs,
                                     const std::vector<std::vector<float>>& presetAlphas) {
  // Must precede labels.front() below.
  if (features.empty() || labels.empty()) throw std::runtime_error(errors::kEmptyData);
  if (features.size() != labels.size()) throw std::runtime_error(errors::kLabelCount);
  const std::size_t classes = labels.front().size();
  if (costs.size() != classes) throw std::runtime_error(errors::kCostsPerClass);

  std::vector<BinaryModel> models;
  std::vector<std::vector<float>> classAlphas;
  for (std::size_t c = 0; c < classes; ++c) {
    const std::vector<float> binaryLabels = columnOf(labels, c);
    const std::vector<float> preset =
        presetAlphas.empty() ? std::vector<float>() : columnOf(presetAlphas, c);
    models.push_back(m_trainer->train(features, binaryLabels, costs[c], preset));
    // The same trainer serves every class, so its alphas are collected before the next class is
    // trained.
    classAlphas.push_back(m_trainer->getAlphas());
    // Gives every class one alpha per sample, which the transposition below relies on.
    classAlphas.back().resize(features.size(), 0.0f);
    // Listeners run inside the loop, while m_alphas still holds the values from before this call.
    notify(CLASS_TRAINED, static_cast<long>(c));
  }

  MultiModel result;
  result.setBinaryModels(models);
  // Turns the per-class lists into one row per sample, the layout that presetAlphas takes.
  // m_alphas is replaced only at the end, so an exception in any class leaves it as it was.
  std::vector<std::vector<float>> alphas(features.size(), std::vector<float>(classes));
  for (std::size_t k = 0; k < features.size(); ++k) {
    for (std::size_t c = 0; c < classes; ++c) alphas[k][c] = classAlphas[c][k];
  }
  m_alphas = std::move(alphas);
  return result;
}

}  // namespace tavex::vel::classification::svm
