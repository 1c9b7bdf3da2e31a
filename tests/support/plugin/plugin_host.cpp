/*
 * Roots the kit's paths in two temporary folders and runs actions together with their background
 * work.
 */
#include "tests/support/plugin/plugin_host.h"

namespace webshell::testing {

PluginHost::PluginHost() {
  kit.platform().paths().setRoots(
      {documents.path(), documents.path(), documents.path(), documents.path(), temporary.path()});
}

// Members are destroyed only after this body, the plugin before the kit.
PluginHost::~PluginHost() { kit.stopThreads(); }

void PluginHost::run(std::string_view action, host::Value argument) {
  host::Array arguments;
  arguments.push_back(std::move(argument));
  host::exec(plugin, action, std::move(arguments), "cb");
  kit.standinPlatform().global().workers().drain();
}

}  // namespace webshell::testing
