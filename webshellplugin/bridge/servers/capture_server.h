// The capture server family: the kit's client of a capture server, which registers the device,
// logs in and out, fetches document types into the type store, submits stored documents with
// progress events and sends single stored images. Completions and progress come on kit threads
// and are answered from there; one progress listener hears every submission's progress.
#pragma once

#include <memory>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/listener_slot.h"
#include "webshellplugin/kit/servers.h"

namespace webshell::bridge {

class Services;

class tvxPGCaptureServer : public ActionTarget,
                           public std::enable_shared_from_this<tvxPGCaptureServer> {
 public:
  explicit tvxPGCaptureServer(Services& services) : services_(services) {}

  void setDelegate(tvxPluginProtocol* delegate) override { delegate_.set(delegate); }
  bool perform(std::string_view method, const host::Command& command) override;

  // "SERVER_WBN" 1, "SERVER_VRL" 2, in any case; anything else 0.
  static int getServerType(const std::string& name);
  std::shared_ptr<kit::tvxQAHUserProfile> formUserProfile(const host::Dictionary& dictionary) const;

  void createCaptureServer(const host::Command& command);
  void registerDevice(const host::Command& command);
  void login(const host::Command& command);
  void loginAnonymously(const host::Command& command);
  void logout(const host::Command& command);
  void getDocumentType(const host::Command& command);
  void submitDocument(const host::Command& command);
  void cancelSubmission(const host::Command& command);
  void startJobService(const host::Command& command);
  void sendImageService(const host::Command& command);
  void setProperties(const host::Command& command);
  void getProperties(const host::Command& command);
  void cleanCaptureServer(const host::Command& command);
  void addProgressListener(const host::Command& command);
  void removeProgressListener(const host::Command& command);

 private:
  // The client, or the failure answered and none.
  std::shared_ptr<kit::TVXCaptureServer> client(const host::Command& command);
  // Success when the result is 0 and no error came; else the error's code, or 0's dictionary.
  bool answerFailure(int result, const std::optional<kit::ErrorObject>& error,
                     const host::Command& command);
  kit::TVXCaptureServer::ResultHandler codeZeroOnSuccess(const host::Command& command);
  kit::TVXCaptureServer::LoginHandler arrayOnSuccess(const host::Command& command);

  Services& services_;
  DelegateRef delegate_;
  // Written by actions on the main thread only; handlers hold the client they were given to.
  std::shared_ptr<kit::TVXCaptureServer> serverObject_;
  ListenerSlot<std::string> progressCallbackId_;
};

}  // namespace webshell::bridge
