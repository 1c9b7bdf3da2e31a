/*
 * Bundles a page call's arguments and callback id into one shared, immutable command that a plugin
 * can keep.
 */
#include "webshellplugin/host/plugin.h"

namespace webshell::host {

bool exec(Plugin& plugin, std::string_view action, Array arguments,
          std::optional<std::string> callbackId) {
  auto command = std::make_shared<const InvokedCommand>(
      InvokedCommand{std::move(arguments), std::move(callbackId)});
  return plugin.execute(action, command);
}

}  // namespace webshell::host
