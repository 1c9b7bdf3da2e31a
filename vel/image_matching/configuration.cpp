// Reads the image matcher's settings.

#include "vel/image_matching/configuration.h"

#include "vel/configuration/configuration.h"

namespace tavex::jnx::image_matching::native {

// Both loaders fill a temporary tree and pass it to one shared read, so a file and a string go
// through the same keys and conversions.
template <class Tree>
void Configuration::read(const Tree& tree) {
  m_orientationDetection = tree.getIntValue(L"ImageMatcher.OrientationDetection");
  // The signed step comes before the unsigned one and no range is checked: a setting of -1 becomes
  // the largest std::size_t.
  m_reducedWidth = static_cast<std::size_t>(
      static_cast<std::int64_t>(tree.getIntValue(L"ImageMatcher.ReducedWidth")));
  m_reducedHeight = static_cast<std::size_t>(
      static_cast<std::int64_t>(tree.getIntValue(L"ImageMatcher.ReducedHeight")));
  m_confidenceThreshold = tree.getFloatValue(L"ImageMatcher.ConfidenceThreshold");
}

void Configuration::load(const std::wstring& path) {
  vel::configuration::Configuration tree;
  tree.load(path);
  read(tree);
}

void Configuration::loadFromString(const std::wstring& text) {
  vel::configuration::Configuration tree;
  tree.loadFromString(text);
  read(tree);
}

}  // namespace tavex::jnx::image_matching::native
