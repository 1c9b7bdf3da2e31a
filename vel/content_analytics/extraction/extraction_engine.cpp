#include "vel/content_analytics/extraction/extraction_engine.h"

namespace tavex::vel::content_analytics::extraction {

const std::wstring EXTRACTION_ENGINE_VERSION = L"1.0.0";

}  // namespace tavex::vel::content_analytics::extraction
