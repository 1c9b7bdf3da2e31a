// The capture kit's version objects and the console-logging switches of its modules. A version
// that the kit does not give is nothing.
#pragma once

#include <optional>
#include <string>

namespace webshell::kit {

class tvxQAMSdkVersion {
 public:
  virtual ~tvxQAMSdkVersion() = default;
  virtual std::optional<std::string> getPackageVersion() = 0;
  virtual std::optional<std::string> getIpVersion() = 0;
  virtual std::optional<std::string> getClassifierVersion() = 0;
  virtual std::optional<std::string> getSdkVersion() = 0;
};

// The engines' and the user interface's version objects answer alike.
class tvxModuleVersion {
 public:
  virtual ~tvxModuleVersion() = default;
  virtual std::optional<std::string> getPackageVersion() = 0;
};

enum class LoggingModule { Utilities, Engines, UserInterface, ServerAndLogistics };

class tvxModuleLogging {
 public:
  virtual ~tvxModuleLogging() = default;
  virtual void enableConsoleLogging(bool enabled) = 0;
};

}  // namespace webshell::kit
