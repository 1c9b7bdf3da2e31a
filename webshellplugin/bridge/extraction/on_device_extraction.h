// The on-device ID extraction family: the kit's ID extractor over the project provider that the
// page chooses, the project name of a region and ID type, extractions of stored images and read
// barcodes, and three listeners: the result and the processed front and back images. Results
// come on kit threads and are answered there; processed images go out from the main queue.
#pragma once

#include <memory>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/listener_slot.h"
#include "webshellplugin/bridge/presence.h"
#include "webshellplugin/kit/id_extraction.h"

namespace webshell::bridge {

class Services;

class tvxPGOnDeviceIdExtraction : public ActionTarget,
                                  public kit::tvxQAPIDExtractorDelegate,
                                  public kit::tvxQAPIDImageProcessingDelegate,
                                  public std::enable_shared_from_this<tvxPGOnDeviceIdExtraction> {
 public:
  // Takes the kit's plain extractor, without a project provider.
  static std::shared_ptr<tvxPGOnDeviceIdExtraction> make(Services& services);
  explicit tvxPGOnDeviceIdExtraction(Services& services);

  void setDelegate(tvxPluginProtocol* delegate) override { delegate_.set(delegate); }
  bool perform(std::string_view method, const host::Command& command) override;

  void setProvider(const host::Command& command);
  void getProjectName(const host::Command& command);
  void extractOnDevice(const host::Command& command);
  void cancelOnDeviceExtraction(const host::Command& command);
  void addOnDeviceExtractionListener(const host::Command& command);
  void removeOnDeviceExtractionListener(const host::Command& command);
  void addFrontProcessedImageListener(const host::Command& command);
  void removeFrontProcessedImageListener(const host::Command& command);
  void addBackProcessedImageListener(const host::Command& command);
  void removeBackProcessedImageListener(const host::Command& command);

  void extractionResult(std::shared_ptr<const kit::TVXIDExtractionResult> result,
                        std::optional<kit::ErrorObject> frontError,
                        std::optional<kit::ErrorObject> backError) override;
  void frontProcessedImage(std::shared_ptr<kit::tvxQAFImage> image) override;
  void backProcessedImage(std::shared_ptr<kit::tvxQAFImage> image) override;

 private:
  void addListener(ListenerSlot<std::string>& slot, const host::Command& command,
                   bool extractionListener);
  void removeListener(ListenerSlot<std::string>& slot, const host::Command& command);
  void processedImage(std::shared_ptr<kit::tvxQAFImage> image,
                      const ListenerSlot<std::string>& slot);

  Services& services_;
  // The extractor's results may come after the services have gone.
  const std::shared_ptr<Presence> presence_;
  DelegateRef delegate_;
  // Replaced by actions on the main thread only.
  std::shared_ptr<kit::tvxQAPIDExtractor> tvxExtractor_;
  ListenerSlot<std::string> extractionCallBackId_;
  ListenerSlot<std::string> frontProcessedImageCallbackId_;
  ListenerSlot<std::string> backProcessedImageCallbackId_;
};

}  // namespace webshell::bridge
