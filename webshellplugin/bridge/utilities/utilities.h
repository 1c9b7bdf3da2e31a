// The utilities family: the kit's versions and the trace switch.
#pragma once

#include "webshellplugin/bridge/action_target.h"

namespace webshell::bridge {

class Services;

class tvxPGUtilities : public ActionTarget {
 public:
  explicit tvxPGUtilities(Services& services) : services_(services) {}

  void setDelegate(tvxPluginProtocol* delegate) override { delegate_.set(delegate); }
  bool perform(std::string_view method, const host::Command& command) override;

  void getSDKVersions(const host::Command& command);
  void enableLogging(const host::Command& command);
  void disableLogging(const host::Command& command);

 private:
  Services& services_;
  DelegateRef delegate_;
};

}  // namespace webshell::bridge
