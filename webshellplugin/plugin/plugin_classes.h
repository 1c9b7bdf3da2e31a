// The deliverable's plugin classes under the names by which the host framework makes them: the
// dispatcher over the shared objects, and the older plugin with kit objects of its own.
#pragma once

#include "webshellplugin/controls/controls.h"
#include "webshellplugin/host/plugin_classes.h"

namespace webshell::plugin {

inline constexpr std::string_view kDispatcherClassName = "tvxPlugin";

// Both classes answer through the framework's command delegate and go over its web view; the
// controls, and the services under them, live as long as the registry's plugins.
void registerPluginClasses(host::PluginClasses& classes, controls::Controls& controls);

}  // namespace webshell::plugin
