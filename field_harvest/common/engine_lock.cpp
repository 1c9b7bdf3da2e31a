#include "field_harvest/common/engine_lock.h"

namespace tavex::field_harvest {

std::mutex engineMutex;
std::unique_ptr<ocr_engine::tvx_tesseract::IInternalTesseractEngineFactory> tesseractEngineFactory;

}  // namespace tavex::field_harvest
