#include "webshellplugin/bridge/logging.h"

namespace webshell::bridge {

tvxPGLoggingInternal::tvxPGLoggingInternal(kit::Environment& environment)
    : environment_(environment) {
  enableSdkConsoleLogging(false);
}

void tvxPGLoggingInternal::enableSdkConsoleLogging(bool enabled) {
  enabled_.store(enabled, std::memory_order_relaxed);
  for (kit::LoggingModule module :
       {kit::LoggingModule::Utilities, kit::LoggingModule::Engines,
        kit::LoggingModule::UserInterface, kit::LoggingModule::ServerAndLogistics}) {
    environment_.logging(module).enableConsoleLogging(enabled);
  }
}

void tvxPGLoggingInternal::log(const std::string& message) {
  if (consoleLoggingEnabled() && !message.empty()) environment_.platform().log().write(message);
}

}  // namespace webshell::bridge
