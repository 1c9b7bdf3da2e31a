// One call of a page action as the host framework hands it to a plugin: the call's arguments and
// the page callback that answers reach.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "webshellplugin/host/value.h"

namespace webshell::host {

struct InvokedCommand {
  Array arguments;
  std::optional<std::string> callbackId;

  // Element `index` of the arguments; nothing past their end.
  const Value* argumentAtIndex(std::size_t index) const {
    return index < arguments.size() ? &arguments[index] : nullptr;
  }
};

// Listeners keep the command that registered them, so commands are shared.
using Command = std::shared_ptr<const InvokedCommand>;

}  // namespace webshell::host
