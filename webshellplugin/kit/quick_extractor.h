// The capture kit's quick extractor: reads barcodes and a face from one image, outside any live
// capture. The handler is called once, on a kit thread; any of its three may be absent.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "webshellplugin/kit/error_object.h"
#include "webshellplugin/kit/image.h"
#include "webshellplugin/kit/quick_extraction.h"

namespace webshell::kit {

class TVXQuickExtractor {
 public:
  using Handler =
      std::function<void(std::optional<std::vector<TVXDataField>> fields,
                         std::shared_ptr<tvxQAFImage> face, std::optional<ErrorObject> error)>;
  virtual ~TVXQuickExtractor() = default;
  virtual void processImage(std::shared_ptr<tvxQAFImage> image, Handler handler) = 0;
};

}  // namespace webshell::kit
