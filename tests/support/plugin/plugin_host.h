// The plugin over the stand-in kit as a small host app holds it, for measuring its actions: one
// Documents folder of its own as every root of the paths, the shared services and controls, and
// the dispatcher over a delegate that counts its answers. The kit's threads end before the plugin
// that they answer through.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "tests/support/temp_folder.h"
#include "webshellplugin/controls/controls.h"
#include "webshellplugin/plugin/tvx_plugin.h"
#include "webshellplugin/standin/environment.h"

namespace webshell::testing {

class CountingDelegate : public host::CommandDelegate {
 public:
  std::atomic<int> answers{0};

 protected:
  void deliver(host::PluginResult, const std::string&) override { ++answers; }
};

struct PluginHost {
  PluginHost();
  ~PluginHost();

  // Runs the action with one argument, then the background blocks that it started.
  void run(std::string_view action, host::Value argument);

  test_support::TempFolder documents;
  // The app's temporary folder, apart from Documents, where the plugin's writers make their files.
  test_support::TempFolder temporary;
  standin::Environment kit;
  bridge::Services services{kit};
  controls::Controls controls{services};
  CountingDelegate delegate;
  plugin::tvxPlugin plugin{delegate, nullptr, services, controls};
};

}  // namespace webshell::testing
