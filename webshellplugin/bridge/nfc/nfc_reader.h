// The chip reader family: reads the chip of an electronic passport or ID card with its access
// data, and verifies the chip's document security object against a master list in the app
// bundle. Both answer only their listener, from the kit thread that reports. Nothing read from a
// chip, and none of its access data, is ever logged.
#pragma once

#include <memory>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/listener_slot.h"
#include "webshellplugin/kit/nfc.h"
#include "webshellplugin/platform/queues.h"

namespace webshell::bridge {

class Services;

class tvxPGNFCReader : public ActionTarget, public std::enable_shared_from_this<tvxPGNFCReader> {
 public:
  explicit tvxPGNFCReader(Services& services);

  void setDelegate(tvxPluginProtocol* delegate) override { delegate_.set(delegate); }
  bool perform(std::string_view method, const host::Command& command) override;

  // "mrzResult", "faceImage" (base64 of a JPEG, "" without a face), "documentSecurityObject"
  // (base64, absent without one) and "eventType" "eventRaised".
  host::Dictionary tagDictionary(const kit::TVXTagData& tag) const;

  void readTag(const host::Command& command);
  void verifyDocument(const host::Command& command);
  void addReadTagListener(const host::Command& command);
  void removeReadTagListener(const host::Command& command);
  void addVerifyDocumentListener(const host::Command& command);
  void removeVerifyDocumentListener(const host::Command& command);

 private:
  // The one way in which the service runs its work in the background: a block that throws is
  // logged by the action's name alone, since the exception may carry what the chip holds.
  void inBackground(const host::Command& command, std::string_view action, VisitingBlock work);
  void addListener(ListenerSlot<std::string>& slot, const host::Command& command);
  void removeListener(ListenerSlot<std::string>& slot, const host::Command& command);

  Services& services_;
  DelegateRef delegate_;
  const std::shared_ptr<kit::TVXNFCTagReader> tvxNfcTagReader_;
  ListenerSlot<std::string> readTagCallBackId_;
  ListenerSlot<std::string> verifyDocumentCallBackId_;
};

}  // namespace webshell::bridge
