#include "webshellplugin/controls/controls.h"

#include "webshellplugin/controls/camera_control.h"

namespace webshell::controls {

Controls::Controls(bridge::Services& services) : services_(services) {}
Controls::~Controls() = default;

CameraControl& Controls::camera() {
  if (!camera_) camera_ = std::make_shared<CameraControl>(services_);
  return *camera_;
}

ViewControl* Controls::imageCaptureControl() {
  CameraControl& control = camera();
  control.cameraView();
  return &control;
}

}  // namespace webshell::controls
