// The factory that Java hands from the bridge library to the front end.
#pragma once

#include "field_harvest/interfaces/internal_tesseract_engine.h"

namespace tavex::field_harvest::ocr_engine::tvx_tesseract {

class InternalTesseractEngineFactory : public IInternalTesseractEngineFactory {
 public:
  InternalTesseractEngineFactory* clone() const override;
  // An engine with no data path yet, the default time-out and a Tesseract API of its own.
  std::unique_ptr<IInternalTesseractEngine> create() override;
};

}  // namespace tavex::field_harvest::ocr_engine::tvx_tesseract
