/*
 * Plays queued barcodes back to a delegate: a read turns the queue into one camera-thread task per
 * barcode, while the environment holds the newest view only weakly, so its lookup gives null once
 * the view is gone.
 */
#include "webshellplugin/standin/barcode_view.h"

#include "webshellplugin/standin/environment.h"
#include "webshellplugin/standin/image.h"

namespace webshell::standin {

std::shared_ptr<kit::tvxQAJBarCodeCaptureControl> Environment::newBarCodeCaptureControl() {
  auto view = std::make_shared<BarcodeView>(*this, cameraThread_);
  std::lock_guard lock(cameraMutex_);
  latestBarcode_ = view;
  return view;
}

std::shared_ptr<BarcodeView> Environment::latestBarcode() const {
  std::lock_guard lock(cameraMutex_);
  return latestBarcode_.lock();
}

void BarcodeView::setDelegate(std::weak_ptr<kit::tvxQAJBarCodeCaptureControlDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

bool BarcodeView::hasDelegate() const {
  std::lock_guard lock(mutex_);
  return !delegate_.expired();
}

void BarcodeView::queueBarcode(ScriptedBarcode barcode) {
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(barcode));
}

int BarcodeView::readBarcode() {
  std::lock_guard lock(mutex_);
  // A scripted code returns before the queue is touched, so its barcodes wait for a read with code
  // 0.
  if (readCode_ != 0) return readCode_;
  for (ScriptedBarcode& barcode : queued_) {
    // The weak delegate lets a task do nothing if its target has died by then; the barcode is used
    // up all the same.
    thread_.post([environment = &environment_, delegate = delegate_, barcode = std::move(barcode)] {
      if (auto target = delegate.lock())
        target->barcodeFound(barcode.result, environment->makeImage(barcode.picture));
    });
  }
  queued_.clear();
  return 0;
}

}  // namespace webshell::standin
