// Creates document detectors by the name that a configuration gives as ".DetectorType".
#pragma once

#include <map>
#include <memory>
#include <string>

#include "vel/machine_vision/detectors/document_detector.h"

namespace tavex::vel::machine_vision {

class DocumentDetectorFactory {
 public:
  using CreateFunction = std::unique_ptr<DocumentDetector> (*)();

  // The process's one factory, which knows the library's own detectors.
  static DocumentDetectorFactory& getInstance();

  // Replaces an entry of the same name. Takes no lock, so it must not overlap with other calls.
  void RegisterDetector(const std::wstring& name, CreateFunction create);

  // A new detector that is not initialised yet. Throws std::runtime_error for an unknown name.
  std::unique_ptr<DocumentDetector> CreateDetector(const std::wstring& name) const;

 private:
  DocumentDetectorFactory();

  std::map<std::wstring, CreateFunction> m_creators;
};

// The CreateFunction of a detector class.
template <class Detector>
std::unique_ptr<DocumentDetector> Create() {
  return std::make_unique<Detector>();
}

// The detector that the section of a tracker or a cropper names.
struct DetectorChoice {
  std::wstring section;  // Of the detector's own settings.
  std::wstring type;     // Its name in the factory.

  void read(const Configuration& configuration, const std::wstring& prefix);
};

}  // namespace tavex::vel::machine_vision
