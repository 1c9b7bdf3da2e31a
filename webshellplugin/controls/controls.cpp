#include "webshellplugin/controls/controls.h"

#include "webshellplugin/controls/barcode_control.h"
#include "webshellplugin/controls/camera_control.h"
#include "webshellplugin/controls/review_control.h"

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

ViewControl* Controls::barcodeCaptureControl() {
  if (!barcode_) barcode_ = std::make_shared<BarcodeControl>(services_);
  barcode_->barcodeView();
  return barcode_.get();
}

ViewControl* Controls::imageReviewEditControl() {
  if (!review_) review_ = std::make_shared<ReviewControl>(services_);
  return review_.get();
}

}  // namespace webshell::controls
