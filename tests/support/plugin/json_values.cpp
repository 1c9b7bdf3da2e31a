#include "tests/support/plugin/json_values.h"

#include <cstdint>
#include <string>

namespace webshell::testing {

host::Value valueOfJson(const nlohmann::json& json) {
  switch (json.type()) {
    case nlohmann::json::value_t::null:
      return {};
    case nlohmann::json::value_t::boolean:
      return json.get<bool>();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return json.get<std::int64_t>();
    case nlohmann::json::value_t::number_float:
      return json.get<double>();
    case nlohmann::json::value_t::string:
      return json.get<std::string>();
    case nlohmann::json::value_t::array: {
      host::Array array;
      for (const nlohmann::json& element : json) array.push_back(valueOfJson(element));
      return array;
    }
    case nlohmann::json::value_t::object: {
      host::Dictionary dictionary;
      for (const auto& [key, element] : json.items()) dictionary.emplace(key, valueOfJson(element));
      return dictionary;
    }
    default:
      return {};
  }
}

nlohmann::json jsonOfValue(const host::Value& value) {
  switch (value.kind()) {
    case host::Kind::Null:
      return nullptr;
    case host::Kind::Bool:
      return *value.asBool();
    case host::Kind::Integer:
      return *value.asInteger();
    case host::Kind::Float:
    case host::Kind::Double:
      return value.number();
    case host::Kind::String:
      return *value.asString();
    case host::Kind::Bytes:
      return "<" + std::to_string(value.asBytes()->size()) + " bytes>";
    case host::Kind::Array: {
      nlohmann::json array = nlohmann::json::array();
      for (const host::Value& element : *value.asArray()) array.push_back(jsonOfValue(element));
      return array;
    }
    case host::Kind::Dictionary: {
      nlohmann::json object = nlohmann::json::object();
      for (const auto& [key, element] : *value.asDictionary()) object[key] = jsonOfValue(element);
      return object;
    }
  }
  return nullptr;
}

}  // namespace webshell::testing
