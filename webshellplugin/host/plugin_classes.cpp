/*
 * Keeps factories by class name and runs the matching one on each create; no plugin is cached
 * here, so repeated calls ask the factory again.
 */
#include "webshellplugin/host/plugin_classes.h"

namespace webshell::host {

void PluginClasses::registerClass(std::string className, Factory factory) {
  factories_[std::move(className)] = std::move(factory);
}

bool PluginClasses::hasClass(std::string_view className) const {
  return factories_.find(className) != factories_.end();
}

std::shared_ptr<Plugin> PluginClasses::create(std::string_view className,
                                              CommandDelegate& commandDelegate,
                                              std::shared_ptr<platform::WebView> webView) const {
  // The map's transparent comparator takes the view directly, without building a string.
  const auto factory = factories_.find(className);
  if (factory == factories_.end()) return nullptr;
  return factory->second(commandDelegate, std::move(webView));
}

}  // namespace webshell::host
