// The image processor family: full processing of a stored image into a new one, quick analysis,
// cancelling, four listeners for the processor's results, and the processor's options.
//
// Starts run in background blocks and answer from there; the processor's results arrive on kit
// threads and are answered from them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/listener_slot.h"
#include "webshellplugin/kit/image_processor.h"
#include "webshellplugin/platform/path_holds.h"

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
  // returned 0 and until its result. A run into a file holds the file's path from setting aside
  // what lay there, so that the processor finds the path empty, until its start is refused or
  // its result has been delivered: the old file is dropped when the run reports success and put
  // back in place of whatever the processor left when it fails. Its path's other writers wait;
  // a later start into the file joins the run, and takes the hold over when the run ends.
  struct Run {
    std::uint64_t id;
    platform::PathHold hold;  // held only for an output into a file
    // The file of an earlier run that held it as this one started, until its hold passes here.
    std::optional<std::string> joined;
    bool accepted = false;  // its start returned 0
  };
  // A start from its command until its answer. A cancel that comes meanwhile, while no run is
  // under way, waits: it reaches the processor once a start is accepted, and is refused once the
  // last start that waits for an answer has been refused.
  class PendingStart {
   public:
    explicit PendingStart(const std::shared_ptr<tvxPGEngines>& engines);
    ~PendingStart();
    PendingStart(const PendingStart&) = delete;
    PendingStart& operator=(const PendingStart&) = delete;
    // The start has been accepted, or refused and answered; also when it goes unanswered.
    void end();

   private:
    std::weak_ptr<tvxPGEngines> engines_;
    std::atomic<bool> ended_{false};
  };
  class OutputSettingsSteady;

  BlockFailure startFailure(const host::Command& command);
  // The file the processor's settings name for its output, when it writes one.
  std::optional<std::string> outputFile() const;
  void startWhenOutputFree(const host::Command& command,
                           const std::shared_ptr<kit::tvxQAFImage>& image,
                           const std::shared_ptr<PendingStart>& pending);
  void startRun(const host::Command& command, const std::shared_ptr<kit::tvxQAFImage>& image,
                const std::optional<std::string>& asked, platform::PathHold hold,
                const std::shared_ptr<PendingStart>& pending);
  // Calls the processor for the entered run and answers; `steady` is let go as the call returns.
  void callProcessor(const host::Command& command, const std::shared_ptr<kit::tvxQAFImage>& image,
                     std::uint64_t run, std::optional<OutputSettingsSteady>& steady,
                     PendingStart& pending);
  std::uint64_t enterRun(platform::PathHold hold, std::optional<std::string> joined);
  // Enters a run joined to the run that holds `output`, when one of this service's runs holds it
  // and no other writer waits for it.
  std::optional<std::uint64_t> joinRunInto(const std::string& output);
  void acceptRun(std::uint64_t run);
  // These answer the run's hold, for the caller to let go once the run has been answered.
  platform::PathHold takeBackRun(std::uint64_t run);
  platform::PathHold settleOldestRun(bool succeeded);
  // Under `runsMutex_`: drops or puts back the run's old file and forgets the run; its hold
  // passes to the next run joined to it.
  platform::PathHold endRun(std::list<Run>::iterator entry, bool succeeded);
  // Serves the cancels that waited for a start which has ended.
  void startEnded();

  // A change of the output's settings made while a start runs waits until no start is under
  // way, and is applied and answered then: `apply` answers the kit's code, which goes to
  // `answered` when it is set.
  struct OutputChange {
    std::function<int()> apply;
    host::Command answered;
  };
  void changeOutputSettings(OutputChange change);
  // Keeps the output settings steady while it lives.
  class OutputSettingsSteady {
   public:
    explicit OutputSettingsSteady(tvxPGEngines& engines);
    ~OutputSettingsSteady();
    OutputSettingsSteady(const OutputSettingsSteady&) = delete;
    OutputSettingsSteady& operator=(const OutputSettingsSteady&) = delete;

   private:
    tvxPGEngines& engines_;
  };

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
  int pendingStarts_ = 0;
  std::vector<host::Command> waitingCancels_;  // in the order they came
  std::mutex outputMutex_;
  int startsUnderWay_ = 0;
  std::vector<OutputChange> outputChanges_;  // in the order they came
  // A set slot is the listener's flag; it keeps the whole command.
  ListenerSlot<host::Command> imageOutListener_;
  ListenerSlot<host::Command> processProgressListener_;
  ListenerSlot<host::Command> analysisCompleteListener_;
  ListenerSlot<host::Command> analysisProgressListener_;
};

}  // namespace webshell::bridge
