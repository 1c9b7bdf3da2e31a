// The image classifier's settings, read from the keys "Qpx.ImageClassification.*" of a
// configuration tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace tavex::jnx::image_classification::native {

class Configuration {
 public:
  // Read in this order; a missing key throws the tree's error and leaves the ones before it set.
  // "DoLightingCorrection" is optional.
  void load(const std::wstring& path);
  void loadFromString(const std::wstring& text);

  std::size_t getReducedWidth() const { return m_reducedWidth; }
  std::size_t getReducedHeight() const { return m_reducedHeight; }
  std::pair<float, float> getCosts() const { return {m_positiveCost, m_negativeCost}; }
  std::size_t getNumberOfSavedExamples() const { return m_savedExamples; }
  // 1: as it is; 2: also turned by a half turn; 4: all four quarter turns; else nothing.
  std::int64_t getOrientationDetection() const { return m_orientationDetection; }
  bool getLightingCorrection() const { return m_lightingCorrection; }

 private:
  template <class Tree>
  void read(const Tree& tree);

  std::size_t m_reducedWidth = 25;
  std::size_t m_reducedHeight = 25;
  float m_positiveCost = 10.0f;
  float m_negativeCost = 10.0f;
  std::size_t m_savedExamples = 100;
  std::int64_t m_orientationDetection = 1;
  bool m_lightingCorrection = false;
};

}  // namespace tavex::jnx::image_classification::native
