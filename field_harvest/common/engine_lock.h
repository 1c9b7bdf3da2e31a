// The process-wide values that the OCR engines share: the lock around the image engine's page
// processing, and the Tesseract engine factory that Java hands over.
#pragma once

#include <memory>
#include <mutex>

#include "field_harvest/interfaces/internal_tesseract_engine.h"

namespace tavex::field_harvest {

// Held around every page-processing call of this library, and nowhere else.
extern std::mutex engineMutex;

// Empty until Java hands a factory over; read and replaced without a lock, before recognition.
extern std::unique_ptr<ocr_engine::tvx_tesseract::IInternalTesseractEngineFactory>
    tesseractEngineFactory;

}  // namespace tavex::field_harvest
