// What every view control shares: the dispatcher as its delegate, the page's web view to draw
// over, and four small rules of the page's values: colour strings in and out, the layout of a
// view, and whether the camera may be used. All of it runs on the main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "webshellplugin/bridge/services.h"
#include "webshellplugin/controls/controls.h"
#include "webshellplugin/host/value.h"
#include "webshellplugin/platform/color.h"
#include "webshellplugin/platform/view.h"

namespace webshell::controls {

inline constexpr std::string_view kInvalidColor = "Invalid color";

class ControlBase : public ViewControl {
 public:
  explicit ControlBase(bridge::Services& services) : services_(services) {}

  void setDelegate(bridge::tvxPluginProtocol* delegate) override { delegate_.set(delegate); }
  void setPluginWebView(std::shared_ptr<platform::WebView> webView) override {
    pluginWebView_ = std::move(webView);
  }

  // "#" and six (red, green, blue) or eight (alpha first) hexadecimal digits, blanks around
  // allowed, any case. Anything else answers the command "Invalid color" and yields nothing:
  // the calling action then stops.
  std::optional<platform::Color> colorWithHexString(std::string_view text,
                                                    const host::InvokedCommand& command) const;
  // "#AARRGGBB" in upper case; each part truncated from 255 times the component.
  static std::string stringFromColor(const platform::Color& color);
  // True when the text, past leading blanks, is all digits (the empty text too).
  static bool checkForNumber(std::string_view text);
  // False only when the user denied the camera.
  bool isCameraAccessible() const;

  const bridge::DelegateRef& delegate() const { return delegate_; }
  const std::shared_ptr<platform::WebView>& pluginWebView() const { return pluginWebView_; }
  bridge::Services& services() const { return services_; }

 protected:
  bridge::DelegateRef delegate_;
  std::shared_ptr<platform::WebView> pluginWebView_;
  bridge::Services& services_;
};

// A view's frame from "x", "y", "width" and "height": all four numbers, or all four texts of
// digits, each truncated to whole points. Nothing when one is missing, null, of another kind or
// the kinds are mixed.
std::optional<platform::Rect> readLayout(const host::Dictionary& layout);

}  // namespace webshell::controls
