// The image matcher's examples: under each image name its class name and dense features.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tavex::jnx::image_matching::native {

using Example = std::pair<std::wstring, std::vector<float>>;  // (class name, features)

class Model {
 public:
  // Leaves an example that is there already as it is.
  void addOneData(const std::wstring& imageName, const Example& example);
  // Changes only an example that is there.
  void updateOneData(const std::wstring& imageName, const Example& example);
  void removeOneData(const std::wstring& imageName) { m_examples.erase(imageName); }
  void clear();
  void setModel(const Model& other) { *this = other; }

  const std::map<std::wstring, Example>& getExamples() const { return m_examples; }

  // The number of examples of each class, counted afresh.
  void computeCategoryMap();
  const std::map<std::wstring, int>& getCategoryMap() const { return m_categoryMap; }
  bool isCategoryMapComputed() const { return m_categoryMapComputed; }

  // (similarity, class name) of the examples more similar to `query` than `threshold`, in
  // image name order.
  std::vector<std::pair<float, std::wstring>> match(const std::vector<float>& query,
                                                    float threshold) const;

  // The cosine of the angle between the vectors, in single precision. Vectors of different
  // lengths, and zero vectors, give no number, which exceeds no threshold.
  static float similarity(const std::vector<float>& a, const std::vector<float>& b);
  static float distance(const std::vector<float>& a, const std::vector<float>& b) {
    return 1.0f - similarity(a, b);
  }

 private:
  std::map<std::wstring, Example> m_examples;
  std::map<std::wstring, int> m_categoryMap;
  bool m_categoryMapComputed = false;
};

}  // namespace tavex::jnx::image_matching::native
