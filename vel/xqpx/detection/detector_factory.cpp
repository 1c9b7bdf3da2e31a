/*
 * Keeps a map from detector names to creation functions, filled with the built-in ones at
 * construction, and calls the matching function on request.
 */
#include "vel/xqpx/detection/detector_factory.h"

#include <stdexcept>

#include "jnx/utilities/io.h"

namespace tavex::vel::xqpx::detection {

DetectorFactory& DetectorFactory::getInstance() {
  static DetectorFactory factory;
  return factory;
}

// Passes itself along, because calling getInstance() during this construction would re-enter the
// initialisation of its static.
DetectorFactory::DetectorFactory() { registerBuiltInDetectors(*this); }

void DetectorFactory::RegisterDetector(const std::wstring& name, Create create) {
  m_creators[name] = create;
}

Detector* DetectorFactory::CreateDetector(const std::wstring& name) const {
  const auto found = m_creators.find(name);
  // A name registered with a null function fails here like an unknown one.
  if (found == m_creators.end() || found->second == nullptr) {
    throw std::runtime_error(jnx::utilities::Io::toUTF8(name) + " is not registered or valid.");
  }
  return found->second();
}

}  // namespace tavex::vel::xqpx::detection
