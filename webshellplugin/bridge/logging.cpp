#include "webshellplugin/bridge/logging.h"

#include "webshellplugin/platform/files.h"

namespace webshell::bridge {

tvxPGLoggingInternal::tvxPGLoggingInternal(kit::Environment& environment)
    : environment_(environment) {
  enableSdkConsoleLogging(false);
  platform::listenForKeptFiles(this, [this](const std::string& path, const std::string& keptAt) {
    logLazily([&] {
      return "A folder lies at " + path + ", so its old file stays beside it at " + keptAt;
    });
  });
}

tvxPGLoggingInternal::~tvxPGLoggingInternal() { platform::stopListeningForKeptFiles(this); }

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
