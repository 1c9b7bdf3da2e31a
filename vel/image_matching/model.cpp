// Examples of the image matcher and their similarity to a query.

#include "vel/image_matching/model.h"

#include <cmath>
#include <limits>

namespace tavex::jnx::image_matching::native {

// Holds the examples in a map sorted by image name and compares a query with each of them in turn.
// The class counts are a snapshot: they change when computeCategoryMap or clear runs, not when
// examples are added, updated or removed.
void Model::addOneData(const std::wstring& imageName, const Example& example) {
  m_examples.emplace(imageName, example);
}

void Model::updateOneData(const std::wstring& imageName, const Example& example) {
  const auto found = m_examples.find(imageName);
  if (found != m_examples.end()) found->second = example;
}

void Model::clear() {
  m_examples.clear();
  m_categoryMap.clear();
}

void Model::computeCategoryMap() {
  m_categoryMap.clear();
  for (const auto& [name, example] : m_examples) ++m_categoryMap[example.first];
  m_categoryMapComputed = true;
}

std::vector<std::pair<float, std::wstring>> Model::match(const std::vector<float>& query,
                                                         float threshold) const {
  std::vector<std::pair<float, std::wstring>> matches;
  for (const auto& [name, example] : m_examples) {
    const float value = similarity(query, example.second);
    // A similarity equal to the threshold is not a match.
    if (value > threshold) matches.emplace_back(value, example.first);
  }
  return matches;
}

float Model::similarity(const std::vector<float>& a, const std::vector<float>& b) {
  // Features of another grid say nothing about this one.
  if (a.size() != b.size()) return std::numeric_limits<float>::quiet_NaN();
  float aa = 0.0f, bb = 0.0f, ab = 0.0f;
  for (std::size_t i = 0; i < a.size(); ++i) {
    aa += a[i] * a[i];
    bb += b[i] * b[i];
    ab += a[i] * b[i];
  }
  // For (3, 4) and (4, 3), aa = bb = 25 and ab = 24, so the result is 24 / sqrt(625) = 0.96. A
  // zero vector makes this 0 / 0, which is NaN.
  return ab / std::sqrt(aa * bb);
}

}  // namespace tavex::jnx::image_matching::native
