// The engines that a multi engine can build, by their ".EngineType".
#pragma once

#include <memory>
#include <string>

#include "vel/content_analytics/extraction/extraction_engine.h"

namespace tavex::vel::content_analytics::extraction {

// Null for a type that cannot be built.
std::unique_ptr<ExtractionEngine> createEngine(const std::wstring& type);

}  // namespace tavex::vel::content_analytics::extraction
