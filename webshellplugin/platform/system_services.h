// The platform's services with effects outside the plugin: camera permission, the photo library,
// fonts, the device, randomness, identifiers and the system log. The host supplies them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "webshellplugin/platform/image.h"

namespace webshell::platform {

enum class CameraAuthorization { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

class CameraPermission {
 public:
  virtual ~CameraPermission() = default;
  virtual CameraAuthorization status() = 0;
  // Asks the user when not yet determined; `granted` is called later, on a thread of its choice.
  virtual void requestAccess(std::function<void(bool granted)> granted) = 0;
};

class PhotoLibrary {
 public:
  virtual ~PhotoLibrary() = default;
  // Looks an "assets-library://" URL up. Exactly one of the two is called, later, on the
  // library's own thread: `found` with the full-resolution picture (its scale and orientation
  // set), or `failed` with the error's description.
  virtual void assetForUrl(const std::string& url, std::function<void(PlatformImage)> found,
                           std::function<void(std::string description)> failed) = 0;
};

class Fonts {
 public:
  virtual ~Fonts() = default;
  virtual bool hasFont(const std::string& name) = 0;
};

class Device {
 public:
  virtual ~Device() = default;
  virtual std::string model() = 0;  // such as "iPhone" or "iPad"
  // The hardware model identifier, the machine field of the system's name record, such as
  // "iPhone12,1" or "iPad3,4".
  virtual std::string hardwareModel() = 0;
};

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Uniform in [0, upperBound); 0 when the bound is 0.
  virtual std::uint32_t uniform(std::uint32_t upperBound) = 0;
};

class UuidSource {
 public:
  virtual ~UuidSource() = default;
  virtual std::string make() = 0;  // upper-case 8-4-4-4-12 hexadecimal text
};

class SystemLog {
 public:
  virtual ~SystemLog() = default;
  virtual void write(const std::string& line) = 0;  // the line as given, never a format
};

}  // namespace webshell::platform
