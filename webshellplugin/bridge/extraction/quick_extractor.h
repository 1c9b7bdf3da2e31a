// The quick extractor family: barcodes and a face read from a stored image, outside any live
// capture, with the settings the page sets. Each result goes to the one extraction listener, from
// the kit thread that reports it.
#pragma once

#include <memory>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/listener_slot.h"
#include "webshellplugin/kit/quick_extractor.h"

namespace webshell::bridge {

class Services;

class tvxPGQuickExtractor : public ActionTarget,
                            public std::enable_shared_from_this<tvxPGQuickExtractor> {
 public:
  explicit tvxPGQuickExtractor(Services& services) : services_(services) {}

  void setDelegate(tvxPluginProtocol* delegate) override { delegate_.set(delegate); }
  // Makes the kit's default extractor first when none is held.
  bool perform(std::string_view method, const host::Command& command) override;

  void setQuickExtractionSettings(const host::Command& command);
  void quickExtract(const host::Command& command);
  void addQuickExtractionListener(const host::Command& command);
  void removeQuickExtractionListener(const host::Command& command);
  void destroyQuickExtractor(const host::Command& command);

 private:
  void answerResult(std::optional<std::vector<kit::TVXDataField>> fields,
                    std::shared_ptr<kit::tvxQAFImage> face, std::optional<kit::ErrorObject> error);

  Services& services_;
  DelegateRef delegate_;
  // Read by background blocks while actions replace it.
  ListenerSlot<std::shared_ptr<kit::TVXQuickExtractor>> tvxQuickExtractor_;
  ListenerSlot<std::string> extractionCallBackId_;
};

}  // namespace webshell::bridge
