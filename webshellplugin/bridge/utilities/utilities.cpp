#include "webshellplugin/bridge/utilities/utilities.h"

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/bridge/services.h"

namespace webshell::bridge {

namespace {

constexpr Method<tvxPGUtilities> kMethods[] = {
    {"getSDKVersions", &tvxPGUtilities::getSDKVersions},
    {"enableLogging", &tvxPGUtilities::enableLogging},
    {"disableLogging", &tvxPGUtilities::disableLogging},
};

void putVersion(host::Dictionary& versions, const char* key,
                const std::optional<std::string>& version) {
  if (version) versions.emplace(key, *version);
}

}  // namespace

bool tvxPGUtilities::perform(std::string_view method, const host::Command& command) {
  return performFrom<tvxPGUtilities>(*this, kMethods, method, command);
}

void tvxPGUtilities::getSDKVersions(const host::Command& command) {
  kit::Environment& kit = services_.environment();
  // The version objects are fetched engines first, then user interface, then the SDK's.
  kit::tvxModuleVersion& engines = kit.qagInstance();
  kit::tvxModuleVersion& userInterface = kit.qajInstance();
  kit::tvxQAMSdkVersion& sdk = kit.sdkInstance();
  host::Dictionary versions;
  putVersion(versions, "Package", sdk.getPackageVersion());
  putVersion(versions, "EQPX", sdk.getIpVersion());
  putVersion(versions, "Classifier", sdk.getClassifierVersion());
  putVersion(versions, "Engine", engines.getPackageVersion());
  putVersion(versions, "UIControl", userInterface.getPackageVersion());
  putVersion(versions, "SDK", sdk.getSdkVersion());
  delegate_.success(std::move(versions), command->callbackId);
}

void tvxPGUtilities::enableLogging(const host::Command& command) {
  services_.logging().enableSdkConsoleLogging(true);
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

void tvxPGUtilities::disableLogging(const host::Command& command) {
  services_.logging().enableSdkConsoleLogging(false);
  sendCodeAnswer(delegate_, services_.environment().errors(), 0, command->callbackId);
}

}  // namespace webshell::bridge
