// The process-wide registry that creates detectors by name. The page detector "MRFDetector" and
// the MRZ detector "MrzDetector" are registered when it is first used; the other detectors are
// built directly by their users.
#pragma once

#include <map>
#include <string>

#include "vel/xqpx/detection/detector.h"

namespace tavex::vel::xqpx::detection {

class DetectorFactory {
 public:
  // Returns a new detector, owned by the caller.
  using Create = Detector* (*)();

  // Created once, on first use, from any thread.
  static DetectorFactory& getInstance();

  // Adds the name or replaces its function. Not synchronised with creating detectors.
  void RegisterDetector(const std::wstring& name, Create create);
  // Throws std::runtime_error "<name> is not registered or valid." for an unknown name.
  Detector* CreateDetector(const std::wstring& name) const;

 private:
  DetectorFactory();

  std::map<std::wstring, Create> m_creators;
};

// The detectors of the library that the factory knows from the start; they live in the folders
// above the factory.
void registerBuiltInDetectors(DetectorFactory& factory);

}  // namespace tavex::vel::xqpx::detection
