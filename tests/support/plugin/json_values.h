// Host values from JSON and back, for driving the plugin with JSON text. Whole numbers stay whole;
// JSON's null and what it has no host kind for become a null value, and bytes are written as a
// text that gives their count.
#pragma once

#include <nlohmann/json.hpp>

#include "webshellplugin/host/value.h"

namespace webshell::testing {

host::Value valueOfJson(const nlohmann::json& json);
nlohmann::json jsonOfValue(const host::Value& value);

}  // namespace webshell::testing
