/*
 * Registers two factories, each under its class name, that build a plugin when the registry calls
 * them. Both capture the controls by reference and reach the services through them only at that
 * moment, not while registering.
 */
#include "webshellplugin/plugin/plugin_classes.h"

#include "webshellplugin/bridge/compact/scanwell_plugin.h"
#include "webshellplugin/plugin/tvx_plugin.h"

namespace webshell::plugin {

void registerPluginClasses(host::PluginClasses& classes, controls::Controls& controls) {
  classes.registerClass(std::string(kDispatcherClassName),
                        [&controls](host::CommandDelegate& commandDelegate,
                                    std::shared_ptr<platform::WebView> webView) {
                          return std::make_shared<tvxPlugin>(commandDelegate, std::move(webView),
                                                             controls.services(), controls);
                        });
  // This plugin gets just the environment and the logging from the services, and no controls. The
  // explicit return type converts what `make` returns to the base pointer.
  classes.registerClass(
      std::string(bridge::TVXScanwellPlugin::kClassName),
      [&controls](host::CommandDelegate& commandDelegate,
                  std::shared_ptr<platform::WebView> webView) -> std::shared_ptr<host::Plugin> {
        bridge::Services& services = controls.services();
        return bridge::TVXScanwellPlugin::make(commandDelegate, std::move(webView),
                                               services.environment(), services.logging());
      });
}

}  // namespace webshell::plugin
