// The stand-in kit's barcode camera view. Scripted: each read reports, on the kit's camera
// thread, the barcodes that a test queued (result and picture), in order, to the delegate set
// then; a test may script the read's code instead. Property holder with documented defaults: all
// symbologies off (an empty list), search direction [15], guiding line off, preview size 1280x720.
#pragma once

#include <deque>
#include <mutex>

#include "webshellplugin/kit/barcode_capture_control.h"
#include "webshellplugin/standin/worker_threads.h"

namespace webshell::standin {

class Environment;

struct ScriptedBarcode {
  kit::tvxQAFBarCodeResult result;
  platform::PlatformImage picture;
};

class BarcodeView : public kit::tvxQAJBarCodeCaptureControl {
 public:
  BarcodeView(Environment& environment, WorkerThreads& thread)
      : environment_(environment), thread_(thread) {}

  void setDelegate(std::weak_ptr<kit::tvxQAJBarCodeCaptureControlDelegate> delegate) override;
  std::vector<int> symbologies() const override { return symbologies_; }
  void setSymbologies(std::vector<int> symbologies) override {
    symbologies_ = std::move(symbologies);
  }
  std::vector<int> searchDirection() const override { return directions_; }
  void setSearchDirection(std::vector<int> directions) override {
    directions_ = std::move(directions);
  }
  int guidingLine() const override { return guidingLine_; }
  void setGuidingLine(int guidingLine) override { guidingLine_ = guidingLine; }
  kit::Size imagePreviewSize() const override { return {1280, 720}; }
  int readBarcode() override;

  // Test side.
  void queueBarcode(ScriptedBarcode barcode);
  void scriptReadCode(int code) { readCode_ = code; }
  bool hasDelegate() const;

 private:
  Environment& environment_;
  WorkerThreads& thread_;
  mutable std::mutex mutex_;
  std::weak_ptr<kit::tvxQAJBarCodeCaptureControlDelegate> delegate_;
  std::deque<ScriptedBarcode> queued_;
  std::vector<int> symbologies_;
  std::vector<int> directions_{15};
  int guidingLine_ = 0;
  int readCode_ = 0;
};

}  // namespace webshell::standin
