#include "webshellplugin/host/value.h"

namespace webshell::host {

const std::vector<std::uint8_t>& Bytes::vector() const {
  static const std::vector<std::uint8_t> none;
  return bytes_ ? *bytes_ : none;
}

bool Value::isNumber() const {
  switch (kind()) {
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Float:
    case Kind::Double:
      return true;
    default:
      return false;
  }
}

double Value::number() const {
  switch (kind()) {
    case Kind::Bool:
      return std::get<bool>(storage_) ? 1 : 0;
    case Kind::Integer:
      return static_cast<double>(std::get<std::int64_t>(storage_));
    case Kind::Float:
      return std::get<float>(storage_);
    case Kind::Double:
      return std::get<double>(storage_);
    default:
      return 0;
  }
}

const Value* Value::find(std::string_view key) const {
  const Dictionary* dictionary = asDictionary();
  if (!dictionary) return nullptr;
  const auto entry = dictionary->find(key);
  return entry == dictionary->end() ? nullptr : &entry->second;
}

}  // namespace webshell::host
