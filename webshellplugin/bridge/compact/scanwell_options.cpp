#include "webshellplugin/bridge/compact/scanwell_options.h"

#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/platform/coercions.h"

namespace webshell::bridge::scanwell {

namespace {

const host::Value* scalarEntry(const host::Dictionary& options, std::string_view key) {
  const host::Value* entry = presentEntry(options, key);
  return entry && (entry->isNumber() || entry->isString()) ? entry : nullptr;
}

}  // namespace

const host::Dictionary& optionsOf(const host::InvokedCommand& command) {
  static const host::Dictionary kNoOptions;
  const host::Dictionary* options = firstDictionary(command);
  return options ? *options : kNoOptions;
}

const host::Dictionary* section(const host::Dictionary& options, std::string_view key) {
  return dictionaryEntry(options, key);
}

std::optional<int> integerOption(const host::Dictionary& options, std::string_view key) {
  const host::Value* entry = scalarEntry(options, key);
  if (!entry) return std::nullopt;
  return platform::intValue(*entry);
}

std::optional<bool> flagOption(const host::Dictionary& options, std::string_view key) {
  const host::Value* entry = scalarEntry(options, key);
  if (!entry) return std::nullopt;
  return platform::boolValue(*entry);
}

void keepCallback(ListenerSlot<std::string>& slot, const host::InvokedCommand& command) {
  if (command.callbackId) {
    slot.set(*command.callbackId);
  } else {
    slot.clear();
  }
}

host::Dictionary imageResult(std::string_view name,
                             const std::shared_ptr<kit::tvxQAFImage>& image) {
  host::Dictionary identity;
  if (image) identity.emplace("id", image->getImageID());
  return {{std::string(name), host::Dictionary{{"image", std::move(identity)}}}};
}

host::PluginResult ok() { return host::PluginResult::resultWithStatus(host::ResultStatus::Ok); }
host::PluginResult ok(host::Dictionary message) {
  return host::PluginResult::resultWithStatus(host::ResultStatus::Ok, std::move(message));
}
host::PluginResult ok(std::string message) {
  return host::PluginResult::resultWithStatus(host::ResultStatus::Ok, std::move(message));
}
host::PluginResult keptOpen() {
  return kept(host::PluginResult::resultWithStatus(host::ResultStatus::NoResult));
}
host::PluginResult kept(host::PluginResult result) {
  result.setKeepCallbackAsBool(true);
  return result;
}

}  // namespace webshell::bridge::scanwell
