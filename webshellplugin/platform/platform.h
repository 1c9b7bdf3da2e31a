// All that the plugin needs of its platform, handed out by one object that the host supplies.
#pragma once

#include "webshellplugin/platform/app_paths.h"
#include "webshellplugin/platform/image_codec.h"
#include "webshellplugin/platform/queues.h"
#include "webshellplugin/platform/resource_bundles.h"
#include "webshellplugin/platform/system_services.h"

namespace webshell::platform {

class Platform {
 public:
  virtual ~Platform() = default;
  virtual DispatchQueue& mainQueue() = 0;
  virtual DispatchQueue& globalQueue() = 0;  // concurrent, default priority
  virtual ImageCodec& codec() = 0;
  virtual AppPaths& paths() = 0;
  virtual CameraPermission& camera() = 0;
  virtual PhotoLibrary& photoLibrary() = 0;
  virtual Fonts& fonts() = 0;
  virtual ResourceBundles& resourceBundles() = 0;
  virtual Device& device() = 0;
  virtual RandomSource& random() = 0;
  virtual UuidSource& uuids() = 0;
  virtual SystemLog& log() = 0;
};

}  // namespace webshell::platform
