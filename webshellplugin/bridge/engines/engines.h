// The image processor family: full processing of a stored image into a new one, quick analysis,
// cancelling, four listeners for the processor's results, and the processor's options.
//
// Starts run in background blocks and answer from there; the processor's results arrive on kit
// threads and are answered from them.
#pragma once

#include <atomic>
#include <memory>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/listener_slot.h"
#include "webshellplugin/kit/image_processor.h"

namespace webshell::bridge {

class Services;

class tvxPGEngines : public ActionTarget,
                     public kit::tvxQADDelegate,
                     public std::enable_shared_from_this<tvxPGEngines> {
 public:
  // Takes the kit's processor and a default configuration.
  static std::shared_ptr<tvxPGEngines> make(Services& services);
  explicit tvxPGEngines(Services& services);

  void setDelegate(tvxPluginProtocol* delegate) override { delegate_.set(delegate); }
  bool perform(std::string_view method, const host::Command& command) override;

  // Processing and analysis.
  void processImage(const host::Command& command);
  void cancelImageProcess(const host::Command& command);
  void doQuickAnalysis(const host::Command& command);
  void doQuickAnalysisWithSettings(const host::Command& command);
  void addImageOutEventListener(const host::Command& command);
  void removeImageOutEventListener(const host::Command& command);
  void addProcessProgressListener(const host::Command& command);
  void removeProcessProgressListener(const host::Command& command);
  void addAnalysisCompleteListener(const host::Command& command);
  void removeAnalysisCompleteListener(const host::Command& command);
  void addAnalysisProgressListener(const host::Command& command);
  void removeAnalysisProgressListener(const host::Command& command);

  // Options.
  void setImageProcessorOptions(const host::Command& command);
  void getImageProcessorOptions(const host::Command& command);
  void specifyProcessedImageFilePath(const host::Command& command);
  void getProcessedImageFilePath(const host::Command& command);

  // The processor's callbacks.
  void imageOut(int status, const std::string& message,
                std::shared_ptr<kit::tvxQAFImage> outputImage) override;
  void processProgress(int status, const std::string& message, const std::string& imageID,
                       int percent) override;
  void analysisComplete(int status, const std::string& message,
                        std::shared_ptr<kit::tvxQAFImage> outputImage) override;
  void analysisProgress(int status, const std::string& message, const std::string& imageID,
                        int percent) override;

  bool isProcessing() const { return isProcessing_.load(); }

 private:
  using Configuration = std::shared_ptr<const kit::TVXImageProcessorConfiguration>;

  void startQuickAnalysis(const host::Command& command, bool withSettings);
  // The answer to a start: success with code 0's dictionary, the busy answer, or the code's.
  void answerStart(int code, const host::Command& command);
  void sendToListener(const ListenerSlot<host::Command>& listener, bool success, host::Value value);
  void sendCode(int code, const host::Command& command);
  host::Dictionary describeOptions() const;

  Services& services_;
  kit::tvxQAGImageProcessor& processor_;
  DelegateRef delegate_;
  ListenerSlot<Configuration> configuration_;
  std::atomic<bool> isProcessing_{false};
  // A set slot is the listener's flag; it keeps the whole command.
  ListenerSlot<host::Command> imageOutListener_;
  ListenerSlot<host::Command> processProgressListener_;
  ListenerSlot<host::Command> analysisCompleteListener_;
  ListenerSlot<host::Command> analysisProgressListener_;
};

}  // namespace webshell::bridge
