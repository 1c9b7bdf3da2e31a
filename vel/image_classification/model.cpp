// Class names and saved examples of the image classifier's model.

#include "vel/image_classification/model.h"

#include <algorithm>
#include <numeric>
#include <random>
#include <stdexcept>

namespace tavex::jnx::image_classification::native {
namespace {

// The sampling's own source, apart from the process's rand.
std::mt19937& sampling() {
  // One generator per thread needs no lock. Its seed comes from random_device, so the examples
  // that updateSavedExamples keeps are not meant to repeat between runs.
  thread_local std::mt19937 generator{std::random_device{}()};
  return generator;
}

}  // namespace

std::wstring Model::getClassName(std::size_t id) const {
  const auto found = m_idToName.find(id);
  if (found == m_idToName.end()) throw std::runtime_error("Undefined class Id");
  return found->second;
}

std::optional<std::wstring> Model::findClassName(std::size_t id) const {
  const auto found = m_idToName.find(id);
  if (found == m_idToName.end()) return std::nullopt;
  return found->second;
}

std::size_t Model::getClassId(const std::wstring& name) const {
  const auto found = m_nameToId.find(name);
  if (found == m_nameToId.end()) throw std::runtime_error("Undefined class name");
  return found->second;
}

std::size_t Model::addClass(const std::wstring& name) {
  if (m_nameToId.contains(name)) throw std::runtime_error("duplicate class name");
  // The number of names is a free id only while ids run from 0 without gaps. The list added below
  // then sits at index id, where getSavedExamples looks for it.
  const std::size_t id = m_nameToId.size();
  m_nameToId.emplace(name, id);
  m_idToName.emplace(id, name);
  m_savedExamples.emplace_back();
  return id;
}

// Adds no list of saved examples, so updateSavedExamples passes over a class known only from here.
void Model::mapClass(const std::wstring& name, std::size_t id) {
  m_nameToId.emplace(name, id);
  m_idToName.emplace(id, name);
}

void Model::updateSavedExamples(const std::vector<FeatureVector>& examples,
                                const std::vector<float>& labels, std::size_t maximum) {
  // Examples without a label, or labels without an example, are left out.
  const std::size_t labelled = std::min(examples.size(), labels.size());
  for (std::size_t c = 0; c < m_savedExamples.size(); ++c) {
    std::vector<const FeatureVector*> fresh;
    for (std::size_t i = 0; i < labelled; ++i) {
      // The sign is tested before the cast, because converting a negative float to an unsigned
      // type is undefined from -1 downwards. A label of -0.5 is therefore ignored, while 2.7
      // counts for class 2.
      if (labels[i] >= 0 && static_cast<std::size_t>(labels[i]) == c) fresh.push_back(&examples[i]);
    }
    std::vector<FeatureVector>& old = m_savedExamples[c];
    // One numbering covers both sources: with 3 old examples, index 4 means fresh[1]. Shuffling
    // the indices and cutting the list gives old and new examples the same chance.
    std::vector<std::size_t> order(old.size() + fresh.size());
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), sampling());
    order.resize(std::min(order.size(), maximum));
    std::vector<FeatureVector> kept;
    kept.reserve(order.size());
    for (const std::size_t i : order)
      kept.push_back(i < old.size() ? old[i] : *fresh[i - old.size()]);
    // Replaced only now, since the copies above still read from it.
    old = std::move(kept);
  }
}

std::vector<FeatureVector>& Model::getSavedExamples(std::size_t id) {
  if (id >= m_savedExamples.size()) throw std::runtime_error("illegal class id");
  return m_savedExamples[id];
}

void Model::clear() {
  m_multiModel.clear();
  m_nameToId.clear();
  m_idToName.clear();
  m_savedExamples.clear();
}

}  // namespace tavex::jnx::image_classification::native
