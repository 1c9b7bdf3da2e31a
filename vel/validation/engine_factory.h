// Creates validation engines by the type string of their section.
#pragma once

#include <memory>
#include <string_view>

#include "vel/validation/validation_engine.h"

namespace tavex::vel::validation {

// A new engine that is not initialised yet, or null for an unknown type. Multi engines are made by
// their parent, which hands its restrictions down.
std::unique_ptr<ValidationEngine> createValidationEngine(std::wstring_view type);

}  // namespace tavex::vel::validation
