/*
 * Turns a detector's name into a new detector by looking up a creating function in a map. The map
 * starts with the table of built-in detectors, and RegisterDetector() can add to it or replace
 * entries. DetectorChoice reads from the configuration the name to pass to CreateDetector().
 */
#include "vel/machine_vision/detectors/document_detector_factory.h"

#include <stdexcept>

#include "jnx/utilities/io.h"
#include "vel/machine_vision/detectors/cheque/check_detector.h"
#include "vel/machine_vision/detectors/corridor/corridor_detector.h"
#include "vel/machine_vision/detectors/corridor/mrz_corridor_detector.h"
#include "vel/machine_vision/detectors/generic/generic_single_detector.h"
#include "vel/machine_vision/detectors/mrz/mrz_document_detector.h"

namespace tavex::vel::machine_vision {
namespace {

constexpr std::pair<std::wstring_view, DocumentDetectorFactory::CreateFunction> kDetectors[] = {
    {CheckDetector::DETECTOR_NAME_CHECK, Create<CheckDetector>},
    {CheckFrontDetector::DETECTOR_NAME_CHECK_FRONT, Create<CheckFrontDetector>},
    {CheckBackDetector::DETECTOR_NAME_CHECK_BACK, Create<CheckBackDetector>},
    {GenericSingleDetector::DETECTOR_NAME_GENERIC_SINGLE, Create<GenericSingleDetector>},
    {MRZDocumentDetector::DETECTOR_NAME_MRZ_DOCUMENT, Create<MRZDocumentDetector>},
    {SRDocumentDetector::DETECTOR_NAME_CORRIDOR, Create<SRDocumentDetector>},
    {MrzCorridorDetector::DETECTOR_NAME_MRZ_CORRIDOR, Create<MrzCorridorDetector>},
};

}  // namespace

DocumentDetectorFactory::DocumentDetectorFactory()
    : m_creators(std::begin(kDetectors), std::end(kDetectors)) {}

DocumentDetectorFactory& DocumentDetectorFactory::getInstance() {
  // Built on the first call; the language makes that step thread-safe, but not later use of the
  // map.
  static DocumentDetectorFactory instance;
  return instance;
}

void DocumentDetectorFactory::RegisterDetector(const std::wstring& name, CreateFunction create) {
  m_creators[name] = create;
}

std::unique_ptr<DocumentDetector> DocumentDetectorFactory::CreateDetector(
    const std::wstring& name) const {
  const auto entry = m_creators.find(name);
  // A null function can be registered, so it is refused here like an unknown name instead of being
  // called.
  if (entry == m_creators.end() || entry->second == nullptr) {
    throw std::runtime_error(jnx::utilities::Io::toUTF8(name) + " is not registered or valid.");
  }
  return entry->second();
}

// The second key depends on the first: if "Tracker.DetectorConfig" holds "Mrz", the type is read
// from "Mrz.DetectorType".
void DetectorChoice::read(const Configuration& configuration, const std::wstring& prefix) {
  section = configuration.getWStringValue(prefix + L".DetectorConfig");
  type = configuration.getWStringValue(section + L".DetectorType");
}

}  // namespace tavex::vel::machine_vision
