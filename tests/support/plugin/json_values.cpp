/*
 * Turns JSON into host values and back. The way in keeps its own stack of nodes and the slots they
 * fill, so nesting costs heap, not call stack; the way back calls itself once per level.
 */
#include "tests/support/plugin/json_values.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace webshell::testing {

// Without recursion, so that a page's deepest nesting reaches the plugin: each container is made
// with its elements in place, and they are filled in turn.
host::Value valueOfJson(const nlohmann::json& json) {
  host::Value root;
  std::vector<std::pair<const nlohmann::json*, host::Value*>> pending{{&json, &root}};
  while (!pending.empty()) {
    const auto [node, value] = pending.back();
    // Works on a copy, as popping destroys the entry. The last slot goes first: [1,[2]] makes two
    // slots, and the inner array is filled before the 1, which is harmless as each element has its
    // place.
    pending.pop_back();
    switch (node->type()) {
      case nlohmann::json::value_t::boolean:
        *value = node->get<bool>();
        break;
      case nlohmann::json::value_t::number_integer:
      // The parser types 5 as unsigned and -5 as integer; both end as the same host kind.
      case nlohmann::json::value_t::number_unsigned:
        *value = node->get<std::int64_t>();
        break;
      case nlohmann::json::value_t::number_float:
        *value = node->get<double>();
        break;
      case nlohmann::json::value_t::string:
        *value = node->get<std::string>();
        break;
      case nlohmann::json::value_t::array: {
        *value = host::Array(node->size());
        // Sized in full before the addresses of elements are taken, since growing it later could
        // move them.
        host::Array& array = *value->asArray();
        for (std::size_t index = 0; index < array.size(); ++index)
          pending.emplace_back(&(*node)[index], &array[index]);
        break;
      }
      case nlohmann::json::value_t::object: {
        *value = host::Dictionary();
        host::Dictionary& dictionary = *value->asDictionary();
        for (const auto& [key, element] : node->items())
          pending.emplace_back(&element, &dictionary[key]);
        break;
      }
      default:
        break;  // null, and what has no host kind
    }
  }
  return root;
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
      // One way only: three bytes become "<3 bytes>", which valueOfJson reads as a string.
      return "<" + std::to_string(value.asBytes()->size()) + " bytes>";
    case host::Kind::Array: {
      // Made an array explicitly, so that an empty one gives [] and not null.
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
