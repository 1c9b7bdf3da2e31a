// A shared object that executes a family of page actions: the dispatcher sets its delegate and
// hands it each command with the name of the method that the action calls.
#pragma once

#include <span>
#include <string_view>

#include "webshellplugin/bridge/plugin_protocol.h"
#include "webshellplugin/host/invoked_command.h"

namespace webshell::bridge {

class ActionTarget {
 public:
  virtual ~ActionTarget() = default;
  virtual void setDelegate(tvxPluginProtocol* delegate) = 0;
  // Runs the method; false when the object has none of that name.
  virtual bool perform(std::string_view method, const host::Command& command) = 0;
};

// A family's methods by name, for `perform`.
template <typename Target>
struct Method {
  std::string_view name;
  void (Target::*run)(const host::Command&);
};

template <typename Target>
bool performFrom(Target& target, std::span<const Method<Target>> methods, std::string_view name,
                 const host::Command& command) {
  for (const Method<Target>& method : methods) {
    if (method.name == name) {
      (target.*method.run)(command);
      return true;
    }
  }
  return false;
}

}  // namespace webshell::bridge
