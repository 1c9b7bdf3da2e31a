// The capture kit's barcode camera view: reads the chosen symbologies along the chosen search
// directions and reports each barcode found, with the picture it was found in, to its delegate
// on a kit thread. Everything else is main-queue work.
#pragma once

#include <memory>
#include <vector>

#include "webshellplugin/kit/barcode_result.h"
#include "webshellplugin/kit/image.h"
#include "webshellplugin/platform/view.h"

namespace webshell::kit {

class tvxQAJBarCodeCaptureControlDelegate {
 public:
  virtual ~tvxQAJBarCodeCaptureControlDelegate() = default;
  virtual void barcodeFound(const tvxQAFBarCodeResult& result,
                            std::shared_ptr<tvxQAFImage> image) = 0;
};

struct Size {
  double width = 0, height = 0;
};

class tvxQAJBarCodeCaptureControl : public platform::View {
 public:
  // Held weakly: the control never keeps its delegate alive.
  virtual void setDelegate(std::weak_ptr<tvxQAJBarCodeCaptureControlDelegate> delegate) = 0;
  virtual std::vector<int> symbologies() const = 0;  // symbology numbers, code39 0 to code93 10
  virtual void setSymbologies(std::vector<int> symbologies) = 0;
  virtual std::vector<int> searchDirection() const = 0;  // direction bits: 3 across, 12 down
  virtual void setSearchDirection(std::vector<int> directions) = 0;
  virtual int guidingLine() const = 0;  // 0 off, 1 landscape, 2 portrait
  virtual void setGuidingLine(int guidingLine) = 0;
  virtual Size imagePreviewSize() const = 0;
  virtual int readBarcode() = 0;  // a kit code
};

}  // namespace webshell::kit
