// The plugin's view controls: the image capture control with its experiences, barcode capture,
// and image review and edit. Each is a shared object that places native views over the page's
// web view, which the dispatcher hands it before every action.
#pragma once

#include <memory>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/view.h"

namespace webshell::controls {

class CameraControl;
class BarcodeControl;
class ReviewControl;

class ViewControl : public bridge::ActionTarget {
 public:
  // The view the control places its views over; it owns it.
  virtual void setPluginWebView(std::shared_ptr<platform::WebView> webView) = 0;
};

// The controls' shared objects, made on first use, one set per `Services`.
class Controls {
 public:
  explicit Controls(bridge::Services& services);
  ~Controls();
  Controls(const Controls&) = delete;
  Controls& operator=(const Controls&) = delete;

  // Main thread only. Holds a camera view whenever it is handed out.
  ViewControl* imageCaptureControl();
  CameraControl& camera();
  ViewControl* barcodeCaptureControl();
  ViewControl* imageReviewEditControl();

  bridge::Services& services() const { return services_; }

 private:
  bridge::Services& services_;
  std::shared_ptr<CameraControl> camera_;
  std::shared_ptr<BarcodeControl> barcode_;
  std::shared_ptr<ReviewControl> review_;
};

}  // namespace webshell::controls
