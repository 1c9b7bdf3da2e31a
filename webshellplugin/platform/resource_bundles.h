// The resource bundles that the application bundle carries, and the named images in them.
#pragma once

#include <optional>
#include <string>

#include "webshellplugin/platform/image.h"

namespace webshell::platform {

class ResourceBundles {
 public:
  virtual ~ResourceBundles() = default;
  // The image `name` of the bundle `bundle` (of type "bundle") inside the main bundle; nothing
  // when the bundle or the image is missing.
  virtual std::optional<PlatformImage> imageNamed(const std::string& bundle,
                                                  const std::string& name) = 0;
};

}  // namespace webshell::platform
