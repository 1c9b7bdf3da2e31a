// The image matcher's settings, read from the keys "ImageMatcher.*" of a configuration tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tavex::jnx::image_matching::native {

class Configuration {
 public:
  // Read in the order OrientationDetection, ReducedWidth, ReducedHeight, ConfidenceThreshold; a
  // missing key throws the tree's error and leaves the ones before it set.
  void load(const std::wstring& path);
  void loadFromString(const std::wstring& text);

  std::size_t getReducedWidth() const { return m_reducedWidth; }
  std::size_t getReducedHeight() const { return m_reducedHeight; }
  // 1, 2 or 4 orientations; any other value matches nothing.
  std::int64_t getOrientationDetection() const { return m_orientationDetection; }
  float getConfidenceThreshold() const { return m_confidenceThreshold; }

 private:
  template <class Tree>
  void read(const Tree& tree);

  std::size_t m_reducedWidth = 25;
  std::size_t m_reducedHeight = 25;
  float m_confidenceThreshold = 0.0f;
  std::int64_t m_orientationDetection = 1;
};

}  // namespace tavex::jnx::image_matching::native
