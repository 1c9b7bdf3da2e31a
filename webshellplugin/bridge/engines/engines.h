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
  // Ends the runs left under way as failures, whose results the page will never hear: the output
  // kept, or the old file, is put at each path, and the paths go.
  ~tvxPGEngines() override;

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
  // returned 0 and until its result.
  //
  // A run into a file holds the file's path from setting aside what lay there, so that the
  // processor finds the path empty, until its result has been delivered or its start refused and
  // answered. Its path's other writers wait; a later start into the file joins it, and the path
  // is held until the last of the runs into it has ended. The service sees the path only around
  // each start call and at each result, so whose bytes lie there is told from when they came: a
  // joined start sets aside what lies at the path just before it calls the processor, as the
  // output of the latest earlier run that has none yet, and a result whose run has none yet takes
  // what lies at the path, unless a later run's start left a file there, which is that run's. A
  // success makes its run's output the one to keep, dropping the one kept before (at first the
  // old file); a failure drops its own. When the last run ends, the one kept is put at the path.
  struct OutputFile {
    platform::PathHold hold;  // with the old file set aside
    bool oldStays = false;    // the old file could not be set aside
    bool succeeded = false;   // a run has succeeded, and `kept` is its output
    // The output of the last success, set aside; nothing when it lies at the path already, or
    // when that run left none.
    platform::SetAsideFile kept;
  };
  struct Run {
    std::uint64_t id;
    std::shared_ptr<OutputFile> file;  // only for an output into a file
    // Its output, once a later start set it aside.
    std::optional<platform::SetAsideFile> output;
    bool leftAFile = false;  // its start returned with a file at the path
    bool accepted = false;   // its start returned 0
  };
  enum class Ending { TakenBack, Failed, Succeeded };
  // A start from its command until its answer. A cancel that comes meanwhile, while no run is
  // under way, waits for the starts that are unanswered then: it reaches the processor once one
  // of them is accepted, and is refused once all of them have been refused.
  class PendingStart {
   public:
    explicit PendingStart(const std::shared_ptr<tvxPGEngines>& engines);
    ~PendingStart();
    PendingStart(const PendingStart&) = delete;
    PendingStart& operator=(const PendingStart&) = delete;
    // The start has been accepted, or refused and answered; refused also when it goes unanswered.
    void end(bool accepted);

   private:
    std::weak_ptr<tvxPGEngines> engines_;
    std::uint64_t id_ = 0;
    std::atomic<bool> ended_{false};
  };
  // A cancel that waits for the starts unanswered when it came.
  struct WaitingCancel {
    host::Command command;
    std::vector<std::uint64_t> starts;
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
  std::uint64_t enterRun(platform::PathHold hold);
  // Enters a run joined to the runs into `output`, when this service's runs hold it and no other
  // writer waits for it.
  std::optional<std::uint64_t> joinRunInto(const std::string& output);
  void acceptRun(std::uint64_t run);
  // These answer the path's hold once the last run into it has ended, for the caller to let go
  // once the run has been answered.
  platform::PathHold takeBackRun(std::uint64_t run);
  platform::PathHold settleOldestRun(bool succeeded);
  // Under `runsMutex_`: settles the run's output and forgets the run.
  platform::PathHold endRun(std::list<Run>::iterator entry, Ending ending);
  // Serves the cancels that waited for a start which has ended.
  void startEnded(std::uint64_t start, bool accepted);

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
  std::uint64_t nextStart_ = 0;
  std::vector<std::uint64_t> unansweredStarts_;
  std::vector<WaitingCancel> waitingCancels_;  // in the order they came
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
