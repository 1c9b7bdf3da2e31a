/*
 * Chooses the operations string for each recognition phase and leaves the run to the internal
 * engine. initialize stores the settings and has to come first, since both recognition methods
 * refuse an empty string. The whole-page method passes its string on unchanged, while the regional
 * one first adapts it to the known fields and the regions.
 */
#include "field_harvest/engines/eqpx_engine.h"

#include <stdexcept>

#include "field_harvest/common/log_settings.h"
#include "field_harvest/engines/engine_support.h"
#include "field_harvest/engines/eqpx_operations.h"

namespace tavex::field_harvest::ocr_engine::eqpx {

// The internal engine is cloned, so a copy and its source do not share one.
EqpxEngine::EqpxEngine(const EqpxEngine& other)
    : m_phase1OpsFile(other.m_phase1OpsFile),
      m_phase1OpsValue(other.m_phase1OpsValue),
      m_phase2OpsFile(other.m_phase2OpsFile),
      m_phase2OpsValue(other.m_phase2OpsValue),
      m_internalEngine(cloned(other.m_internalEngine)) {}

void EqpxEngine::initialize(const configuration::EngineConfiguration& configuration) {
  logLazily([] { return L"EqpxEngine::initialize"; });
  // Paths are only stored; a file that cannot be read shows up later, as the empty-string error of
  // the recognition call.
  m_phase1OpsFile = configuration.eqpxFindTextOpStringFile;
  m_phase1OpsValue = configuration.eqpxFindTextOpStringValue;
  m_phase2OpsFile = configuration.eqpxRecognizeTextOpStringFile;
  m_phase2OpsValue = configuration.eqpxRecognizeTextOpStringValue;
  logLazily([&] { return L"phase1OpsFile: " + m_phase1OpsFile; });
  logLazily([&] { return L"phase1OpsValue: " + m_phase1OpsValue; });
  logLazily([&] { return L"phase2OpsFile: " + m_phase2OpsFile; });
  logLazily([&] { return L"phase2OpsValue: " + m_phase2OpsValue; });
}

std::unique_ptr<document::IDocument> EqpxEngine::fullPageOcr(
    const image::IImage& image, const std::wstring& configurationName) {
  logLazily([&] { return L"EqpxEngine::fullPageOcr: " + configurationName; });
  const std::wstring operations = operationsString(m_phase1OpsValue, m_phase1OpsFile);
  if (operations.empty()) throw std::runtime_error("QPX findText op string is empty");
  return m_internalEngine->process(image, operations, 1);
}

std::unique_ptr<document::IDocument> EqpxEngine::regionalOcr(
    const image::IImage& image, const std::vector<OcrField>& knownFields,
    const std::vector<FieldRegion>& regions) {
  // The check spares building the listing when logging is off.
  if (loggingOn()) {
    logLine(L"EqpxEngine::regionalOcr:");
    logLine(L"    knownFields:");
    for (const std::wstring& line : fieldListing(knownFields)) logLine(line);
  }
  const std::wstring operations = operationsString(m_phase2OpsValue, m_phase2OpsFile);
  if (operations.empty()) throw std::runtime_error("QPX recognizeText op string is empty");
  // A known field with a refused label throws from phase2Operations, before the engine runs.
  return m_internalEngine->process(image, phase2Operations(operations, knownFields, regions), 2);
}

}  // namespace tavex::field_harvest::ocr_engine::eqpx
