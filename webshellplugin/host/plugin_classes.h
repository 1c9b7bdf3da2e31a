// How the host framework finds a plugin: by the class name that the app's configuration gives it.
// The app registers a factory under each class name of the plugins it links; the framework makes
// a plugin from it the first time the page reaches that name.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "webshellplugin/host/plugin.h"

namespace webshell::host {

class PluginClasses {
 public:
  using Factory = std::function<std::shared_ptr<Plugin>(
      CommandDelegate& commandDelegate, std::shared_ptr<platform::WebView> webView)>;

  // A later factory under the same name replaces the earlier one.
  void registerClass(std::string className, Factory factory);
  bool hasClass(std::string_view className) const;
  // A new plugin of the class; none for a name without a factory.
  std::shared_ptr<Plugin> create(std::string_view className, CommandDelegate& commandDelegate,
                                 std::shared_ptr<platform::WebView> webView) const;

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

}  // namespace webshell::host
