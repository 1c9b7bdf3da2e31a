// The server extractor family: one kit extractor over a connection to an extraction server of
// type "SERVER_XELT" or "SERVER_VRL" (only the latter logs in), to which the page sends stored
// images. The extractor's reports come on kit threads and answer the latest extraction's
// callback from there.
#pragma once

#include <memory>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/listener_slot.h"
#include "webshellplugin/bridge/presence.h"
#include "webshellplugin/kit/servers.h"

namespace webshell::bridge {

class Services;

class tvxPGServerExtractor : public ActionTarget,
                             public kit::TVXServerExtractorDelegate,
                             public std::enable_shared_from_this<tvxPGServerExtractor> {
 public:
  explicit tvxPGServerExtractor(Services& services);

  void setDelegate(tvxPluginProtocol* delegate) override { delegate_.set(delegate); }
  bool perform(std::string_view method, const host::Command& command) override;

  void createServerExtractor(const host::Command& command);
  void login(const host::Command& command);
  void extractData(const host::Command& command);
  void cancel(const host::Command& command);
  void setOptions(const host::Command& command);
  void getOptions(const host::Command& command);
  void cleanServerExtractor(const host::Command& command);

  void extractionSucceded(std::vector<std::uint8_t> data,
                          std::optional<kit::UrlResponse> response) override;
  void extractionFailed(std::optional<kit::ErrorObject> error,
                        std::optional<kit::UrlResponse> response,
                        std::optional<std::vector<std::uint8_t>> errorData) override;

 private:
  // Fails the command and answers true when no extractor was created.
  bool lacksExtractor(const host::Command& command);

  Services& services_;
  // The kit's extraction results may come after the services have gone.
  const std::shared_ptr<Presence> presence_;
  DelegateRef delegate_;
  // Written by actions on the main thread only.
  std::shared_ptr<kit::tvxQAHServerExtractor> serverExtractor_;
  std::shared_ptr<kit::TVXVRLServerConnection> vrlServerConnection_;
  std::shared_ptr<kit::TVXXELTServerConnection> xeltServerConnection_;
  ListenerSlot<std::string> extractorCallbackId_;
};

}  // namespace webshell::bridge
