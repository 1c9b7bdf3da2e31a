#include "webshellplugin/bridge/argument_reader.h"

namespace webshell::bridge {

const host::Value* firstArgument(const host::InvokedCommand& command) {
  const host::Value* argument = command.argumentAtIndex(0);
  return argument && !argument->isNull() ? argument : nullptr;
}

const std::string* firstString(const host::InvokedCommand& command) {
  const host::Value* argument = firstArgument(command);
  return argument ? argument->asString() : nullptr;
}

const host::Dictionary* firstDictionary(const host::InvokedCommand& command) {
  const host::Value* argument = firstArgument(command);
  return argument ? argument->asDictionary() : nullptr;
}

const host::Array* firstArray(const host::InvokedCommand& command) {
  const host::Value* argument = firstArgument(command);
  return argument ? argument->asArray() : nullptr;
}

const host::Value* presentEntry(const host::Dictionary& dictionary, std::string_view key) {
  const auto entry = dictionary.find(key);
  return entry == dictionary.end() || entry->second.isNull() ? nullptr : &entry->second;
}

const std::string* stringEntry(const host::Dictionary& dictionary, std::string_view key) {
  const host::Value* entry = presentEntry(dictionary, key);
  return entry ? entry->asString() : nullptr;
}

const host::Dictionary* dictionaryEntry(const host::Dictionary& dictionary, std::string_view key) {
  const host::Value* entry = presentEntry(dictionary, key);
  return entry ? entry->asDictionary() : nullptr;
}

}  // namespace webshell::bridge
