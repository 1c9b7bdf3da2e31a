#include "vel/content_analytics/extraction/engine_factory.h"

#include "vel/content_analytics/extraction/card/necc_extraction_engine.h"
#include "vel/content_analytics/extraction/rel/rel_extraction_engine.h"

namespace tavex::vel::content_analytics::extraction {

std::unique_ptr<ExtractionEngine> createEngine(const std::wstring& type) {
  if (type == NECCExtractionEngine::NECC_EXTRACTION_ENGINE_TYPE) {
    return std::make_unique<NECCExtractionEngine>();
  }
  if (type == RELExtractionEngine::REL_EXTRACTION_ENGINE_TYPE) {
    return std::make_unique<RELExtractionEngine>();
  }
  return nullptr;
}

}  // namespace tavex::vel::content_analytics::extraction
