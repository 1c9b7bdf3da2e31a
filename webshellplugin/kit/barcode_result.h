// One barcode that the capture kit found in a picture.
#pragma once

#include <string>

#include "webshellplugin/kit/geometry.h"

namespace webshell::kit {

struct tvxQAFBarCodeResult {
  int type = 0;  // the kit's barcode type number
  tvxQAFTetragon boundingBox;
  int dataFormat = 0;  // 1 ASCII, 2 base64
  int direction = 0;
  std::string value;
};

}  // namespace webshell::kit
