/*
 * Builds new engines, chosen by configuration name or by kind. The overload for a name only works
 * out the kind and passes it on, so the kinds are told apart in one switch. The image engine is
 * put together on the spot, while Tesseract's is nested: the bridge's engine sits inside a
 * binarizing one, which sits inside the engine returned.
 */
#include "field_harvest/engines/ocr_engine_factory.h"

#include <stdexcept>

#include "field_harvest/common/engine_lock.h"
#include "field_harvest/common/log_settings.h"
#include "field_harvest/common/omra_document.h"
#include "field_harvest/engines/binarizing_tesseract_engine.h"
#include "field_harvest/engines/eqpx_engine.h"
#include "field_harvest/engines/tesseract_engine.h"

namespace tavex::field_harvest::ocr_engine {
namespace {

// Every engine comes from a clone of the handed-over factory, so no two share a Tesseract API.
std::unique_ptr<IOcrEngine> newTesseractEngine() {
  logLazily([] { return L"OcrEngineFactory create Tesseract engine"; });
  constexpr char kNoFactory[] = "Tesseract engine must be initialized explicitly on this platform";
  if (!tesseractEngineFactory) throw std::runtime_error(kNoFactory);
  // This copy of the factory ends with the function, so an engine must not depend on the factory
  // that made it.
  const auto factory = cloned(*tesseractEngineFactory);
  if (!factory) throw std::runtime_error(kNoFactory);
  // TesseractEngine initialises its inner engine with an operations string as well as a path, and
  // the binarizing wrapper is there to take it.
  auto binarizing =
      std::make_unique<tvx_tesseract::BinarizingInternalTesseractEngine>(factory->create());
  return std::make_unique<tvx_tesseract::TesseractEngine>(
      std::move(binarizing), std::make_unique<document::OmraDocumentFactory>());
}

}  // namespace

std::unique_ptr<IOcrEngine> OcrEngineFactory::create(const std::wstring& configurationName) const {
  return create(configuration::engineKindOf(configurationName));
}

std::unique_ptr<IOcrEngine> OcrEngineFactory::create(configuration::EngineKind kind) const {
  switch (kind) {
    case configuration::Eqpx:
      logLazily([] { return L"OcrEngineFactory create EQPX engine"; });
      return std::make_unique<eqpx::EqpxEngine>(std::make_unique<eqpx::InternalEqpxEngine>());
    case configuration::Abbyy:
      throw std::runtime_error("ABBYY engine is not supported on this platform");
    case configuration::Google:
      throw std::runtime_error("TavexNitide engine is not supported on this platform");
    case configuration::Tesseract:
      return newTesseractEngine();
    // Callers have two outcomes to handle, since this case does not throw as the two above do.
    default:
      return nullptr;
  }
}

}  // namespace tavex::field_harvest::ocr_engine
