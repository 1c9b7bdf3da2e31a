// Probes of the path holds from outside the plugin, as a writer of another kind meets them.
#pragma once

#include <string>
#include <utility>

#include "webshellplugin/platform/path_holds.h"

namespace webshell::testing {

// Whether a writer holds the path: a probe that asks for it runs at once when none does, and is
// dropped unrun when its turn comes otherwise.
inline bool pathHeld(const std::string& path) {
  bool free = false;
  platform::whenPathFree(
      path, [&](platform::PathHold) { free = true; }, [](platform::Block) {});
  return !free;
}

// The path's hold, taken as a writer of another kind takes it.
inline platform::PathHold holdOf(const std::string& path) {
  platform::PathHold taken;
  platform::whenPathFree(
      path, [&](platform::PathHold hold) { taken = std::move(hold); }, [](platform::Block) {});
  return taken;
}

}  // namespace webshell::testing
