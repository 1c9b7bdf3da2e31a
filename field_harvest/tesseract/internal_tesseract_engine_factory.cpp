/*
 * Gives each caller of create a new engine of its own and keeps no hold on it, so engines from one
 * factory share nothing through it.
 */
#include "field_harvest/tesseract/internal_tesseract_engine_factory.h"

#include "field_harvest/tesseract/internal_tesseract_engine.h"

namespace tavex::field_harvest::ocr_engine::tvx_tesseract {

InternalTesseractEngineFactory* InternalTesseractEngineFactory::clone() const {
  return new InternalTesseractEngineFactory(*this);
}

std::unique_ptr<IInternalTesseractEngine> InternalTesseractEngineFactory::create() {
  return std::make_unique<InternalTesseractEngine>();
}

}  // namespace tavex::field_harvest::ocr_engine::tvx_tesseract
