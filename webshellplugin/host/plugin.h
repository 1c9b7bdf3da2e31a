// The base of every native plugin: the web view that shows the page, the command delegate that
// carries results, the reset hook, and the one entry through which the page's actions arrive.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "webshellplugin/host/command_delegate.h"
#include "webshellplugin/host/invoked_command.h"

namespace webshell::platform {
class WebView;  // The platform's view of the page; the host only hands it on.
}

namespace webshell::host {

class Plugin {
 public:
  Plugin(CommandDelegate& commandDelegate, std::shared_ptr<platform::WebView> webView)
      : commandDelegate_(&commandDelegate), webView_(std::move(webView)) {}
  virtual ~Plugin() = default;
  Plugin(const Plugin&) = delete;
  Plugin& operator=(const Plugin&) = delete;

  CommandDelegate& commandDelegate() const { return *commandDelegate_; }
  const std::shared_ptr<platform::WebView>& webView() const { return webView_; }

  // Called by the framework when the page reloads.
  virtual void onReset() {}

  // Runs the action named exactly `action`; false when the plugin has no such action.
  virtual bool execute(std::string_view action, const Command& command) = 0;

 private:
  CommandDelegate* commandDelegate_;
  std::shared_ptr<platform::WebView> webView_;
};

// The framework's road from the page into a plugin, on the main thread.
bool exec(Plugin& plugin, std::string_view action, Array arguments,
          std::optional<std::string> callbackId);

}  // namespace webshell::host
