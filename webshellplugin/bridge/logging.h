// The plugin's one trace channel. Lines reach the system log only while console logging is on;
// the same switch turns the kit's own console logging of four modules on and off.
#pragma once

#include <atomic>
#include <string>

#include "webshellplugin/kit/environment.h"

namespace webshell::bridge {

class tvxPGLoggingInternal {
 public:
  // Switches the kit's console logging off, as the channel starts off.
  explicit tvxPGLoggingInternal(kit::Environment& environment);
  tvxPGLoggingInternal(const tvxPGLoggingInternal&) = delete;
  tvxPGLoggingInternal& operator=(const tvxPGLoggingInternal&) = delete;

  bool consoleLoggingEnabled() const { return enabled_.load(std::memory_order_relaxed); }
  void enableSdkConsoleLogging(bool enabled);
  // Writes the line as given, never reading it as a format.
  void log(const std::string& message);

  // Builds the line only while logging is on.
  template <typename Build>
  void logLazily(Build build) {
    if (consoleLoggingEnabled()) log(build());
  }

 private:
  kit::Environment& environment_;
  std::atomic<bool> enabled_{false};
};

}  // namespace webshell::bridge
