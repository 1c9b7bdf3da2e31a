// How the older plugin class reads its loose options, and the results it builds itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "webshellplugin/bridge/listener_slot.h"
#include "webshellplugin/host/invoked_command.h"
#include "webshellplugin/host/plugin_result.h"
#include "webshellplugin/kit/image.h"

namespace webshell::bridge::scanwell {

// The command's argument dictionary; an empty one when the argument is missing or no dictionary.
const host::Dictionary& optionsOf(const host::InvokedCommand& command);
// An entry's dictionary; none when it is missing, null or of another kind.
const host::Dictionary* section(const host::Dictionary& options, std::string_view key);
// A number or numeric text, read by the platform's integer or flag rule; none for a missing or
// null entry and for an entry of another kind.
std::optional<int> integerOption(const host::Dictionary& options, std::string_view key);
std::optional<bool> flagOption(const host::Dictionary& options, std::string_view key);

// The command's callback id into the slot; a command without one clears it.
void keepCallback(ListenerSlot<std::string>& slot, const host::InvokedCommand& command);

// {name: {"image": {"id": image ID}}}, without "id" when there is no image.
host::Dictionary imageResult(std::string_view name, const std::shared_ptr<kit::tvxQAFImage>& image);

host::PluginResult ok();
host::PluginResult ok(host::Dictionary message);
host::PluginResult ok(std::string message);
host::PluginResult keptOpen();  // no result, with keep-callback
host::PluginResult kept(host::PluginResult result);

}  // namespace webshell::bridge::scanwell
