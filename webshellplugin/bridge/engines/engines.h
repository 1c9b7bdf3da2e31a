// The image processor family: full processing of a stored image into a new one, quick analysis,
// cancelling, four listeners for the processor's results, and the processor's options.
//
// Starts run in background blocks and answer from there; the processor's results arrive on kit
// threads and are answered from them.
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/listener_slot.h"
#include "webshellplugin/kit/image_processor.h"
#include "webshellplugin/platform/files.h"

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

  // Whether a processing that was started has not yet delivered its image-out.
  bool isProcessing() const;

 private:
  using Configuration = std::shared_ptr<const kit::TVXImageProcessorConfiguration>;

  void startQuickAnalysis(const host::Command& command, bool withSettings);
  // The answer to a start: success with code 0's dictionary, the busy answer, or the code's.
  void answerStart(int code, const host::Command& command);
  void sendToListener(const ListenerSlot<host::Command>& listener, bool success, host::Value value);
  void sendCode(int code, const host::Command& command);
  host::Dictionary describeOptions() const;
  // Stores the analysed image and describes it with its feedback.
  host::Dictionary analysisEvent(std::shared_ptr<kit::tvxQAFImage> outputImage);

  // The image-out names no run, so runs are settled in the order they were started: each start
  // enters its run before it calls the processor (its result may come on a kit thread before the
  // call returns), a start that fails or throws takes its own run back, and an image-out settles
  // the oldest run. A run is under way, and a cancel reaches the processor, once its start has
  // returned 0 and until its result. A run into a file holds the file that was at its path, set
  // aside so that the processor finds the path empty: dropped when the run reports success, put
  // back in place of whatever the processor left when its start fails or its result reports a
  // failure. While a run started after it into the same path is listed, a failed run leaves the
  // path alone: the later run takes the old file over in place of the leftover it set aside, so
  // that its output stays when it succeeds and the old file comes back when it fails too.
  struct Run {
    std::uint64_t id;
    std::optional<std::string> outputPath;
    platform::SetAsideFile replaced;
    bool accepted = false;  // its start returned 0
  };
  std::uint64_t enterRun(const std::optional<std::string>& outputPath);
  void acceptRun(std::uint64_t run);
  void takeBackRun(std::uint64_t run);
  void settleOldestRun(bool succeeded);
  // Under `runsMutex_`: puts back or drops the run's old file and forgets the run.
  void endRun(std::list<Run>::iterator entry, bool succeeded);
  // Runs `deliver`, which sends `event` to its listener on a kit thread; what it throws ends
  // there, logged by the event's name, so that it never reaches the kit.
  void guardDelivery(std::string_view event, const std::function<void()>& deliver);

  Services& services_;
  kit::tvxQAGImageProcessor& processor_;
  DelegateRef delegate_;
  ListenerSlot<Configuration> configuration_;
  mutable std::mutex runsMutex_;
  std::uint64_t nextRun_ = 0;
  std::list<Run> runs_;  // oldest first
  // A set slot is the listener's flag; it keeps the whole command.
  ListenerSlot<host::Command> imageOutListener_;
  ListenerSlot<host::Command> processProgressListener_;
  ListenerSlot<host::Command> analysisCompleteListener_;
  ListenerSlot<host::Command> analysisProgressListener_;
};

}  // namespace webshell::bridge
