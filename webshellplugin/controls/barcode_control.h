// The barcode camera view over the page: which symbologies it reads, along which directions,
// with which guiding line, and the barcodes it finds, each sent to the page's listener with the
// stored picture it was found in. A removal releases the view; the next action makes a fresh one
// with the kit's defaults and no delegate.
#pragma once

#include <memory>

#include "webshellplugin/bridge/listener_slot.h"
#include "webshellplugin/controls/control_base.h"
#include "webshellplugin/kit/barcode_capture_control.h"

namespace webshell::controls {

class BarcodeControl : public ControlBase,
                       public kit::tvxQAJBarCodeCaptureControlDelegate,
                       public std::enable_shared_from_this<BarcodeControl> {
 public:
  explicit BarcodeControl(bridge::Services& services) : ControlBase(services) {}

  bool perform(std::string_view method, const host::Command& command) override;
  // Makes a fresh view when a removal released the last one.
  const std::shared_ptr<kit::tvxQAJBarCodeCaptureControl>& barcodeView();

  void addBarCodeCaptureControlView(const host::Command& command);
  void removeBarCodeCaptureControlView(const host::Command& command);
  void setBarCodeOptions(const host::Command& command);
  void getBarCodeOptions(const host::Command& command);
  void readBarCode(const host::Command& command);
  void addBarCodeEventListener(const host::Command& command);
  void removeBarCodeEventListener(const host::Command& command);
  void addBarCodeInitializationFailedListener(const host::Command& command);
  void removeBarCodeInitializationFailedListener(const host::Command& command);

  // On a kit thread.
  void barcodeFound(const kit::tvxQAFBarCodeResult& result,
                    std::shared_ptr<kit::tvxQAFImage> image) override;

 private:
  void answerCodeZero(const host::Command& command);

  std::shared_ptr<kit::tvxQAJBarCodeCaptureControl> view_;
  bridge::ListenerSlot<host::Command> barcodeCommand_;
  bridge::ListenerSlot<std::string> initializationFailedCallbackId_;
};

}  // namespace webshell::controls
