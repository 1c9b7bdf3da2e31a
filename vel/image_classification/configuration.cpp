// Reads the image classifier's settings.

#include "vel/image_classification/configuration.h"

#include "vel/configuration/configuration.h"

namespace tavex::jnx::image_classification::native {

template <class Tree>
void Configuration::read(const Tree& tree) {
  // Ints are widened with their sign, as the settings have always been read.
  auto wide = [](int value) { return static_cast<std::int64_t>(value); };
  m_orientationDetection = wide(tree.getIntValue(L"Qpx.ImageClassification.OrientationDetection"));
  m_reducedWidth =
      static_cast<std::size_t>(wide(tree.getIntValue(L"Qpx.ImageClassification.ReducedWidth")));
  m_reducedHeight =
      static_cast<std::size_t>(wide(tree.getIntValue(L"Qpx.ImageClassification.ReducedHeight")));
  m_positiveCost = tree.getFloatValue(L"Qpx.ImageClassification.PositiveCost");
  m_negativeCost = tree.getFloatValue(L"Qpx.ImageClassification.NegativeCost");
  m_savedExamples = static_cast<std::size_t>(
      wide(tree.getIntValue(L"Qpx.ImageClassification.NumberOfSavedExamples")));
  m_lightingCorrection = false;
  tree.tryGetBoolValue(L"Qpx.ImageClassification.DoLightingCorrection", m_lightingCorrection);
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

}  // namespace tavex::jnx::image_classification::native
