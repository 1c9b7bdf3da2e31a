// Where a plugin sends its results. Callable from any thread; the framework's side decides how
// results reach the page.
#pragma once

#include <optional>
#include <string>

#include "webshellplugin/host/plugin_result.h"

namespace webshell::host {

class CommandDelegate {
 public:
  virtual ~CommandDelegate() = default;

  // A result without a callback id has nowhere to go and is dropped.
  void sendPluginResult(PluginResult result, const std::optional<std::string>& callbackId) {
    if (callbackId) deliver(std::move(result), *callbackId);
  }

 protected:
  virtual void deliver(PluginResult result, const std::string& callbackId) = 0;
};

}  // namespace webshell::host
