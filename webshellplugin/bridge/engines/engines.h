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
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/kit/image_processor.h"
#include "webshellplugin/platform/path_holds.h"

namespace webshell::bridge {

class tvxPGEngines : public ActionTarget,
                     public kit::tvxQADDelegate,
                     public std::enable_shared_from_this<tvxPGEngines> {
 public:
  // Takes the kit's processor and a default configuration.
  static std::shared_ptr<tvxPGEngines> make(Services& services);
  explicit tvxPGEngines(Services& services);
  // Ends the runs left under way as failures, whose results the page will never hear: the output
  // kept, or the old file, is put at each path, and the paths go. A start inside the processor
  // then touches nothing as it returns.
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
  // Starts into a file share one hold of its path (`OutputFile`), from the first start that asks
  // for it until no start into it is left to answer, no result to deliver and no run under way.
  // While the path's other writers hold it, or wait for it before, the starts into the file wait
  // together; once the hold is granted, every start into the file goes to the processor at once
  // and is answered by it. The first of the runs under way sets aside what lay at the path, so
  // that the processor finds the path empty. The service sees the path only around each start
  // call and at each result, so whose bytes lie there is told from when they came: a later start
  // sets aside what lies at the path just before it calls the processor, as the output of the
  // latest earlier run that has none yet, and a result whose run has none yet takes what lies at
  // the path, unless a later run's start left a file there, which is that run's. A success makes
  // its run's output the one to keep, dropping the one kept before; a failure drops its own. When
  // the last run under way ends, the one kept is put at the path and the old file goes, unless no
  // file lies at the path then (the last success left none): the old file is then back, as it is
  // when no run succeeded.
  class PendingStart;
  // A start from its command until its answer.
  struct ProcessingStart {
    host::Command command;
    std::shared_ptr<kit::tvxQAFImage> image;
    std::shared_ptr<PendingStart> pending;
  };
  struct OutputFile {
    std::string key;          // the path as its writers know it (`canonicalPath`)
    platform::PathHold hold;  // once granted, with the old file set aside while runs are open
    bool granted = false;
    std::vector<ProcessingStart> waiting;  // for the hold
    // The starts not yet answered and the results not yet delivered that keep the hold.
    int uses = 0;
    bool open = false;       // the old file has been set aside for the runs under way
    bool oldStays = false;   // the old file could not be set aside
    bool succeeded = false;  // a run has succeeded, and `kept` is its output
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
  // Keeps the file's hold while it lives, and lets go of its use as it goes.
  class FileUse {
   public:
    FileUse(tvxPGEngines& engines, std::shared_ptr<OutputFile> file)
        : engines_(engines), file_(std::move(file)) {}
    ~FileUse() {
      if (file_) engines_.letGo(*file_);
    }
    FileUse(const FileUse&) = delete;
    FileUse& operator=(const FileUse&) = delete;

   private:
    tvxPGEngines& engines_;
    std::shared_ptr<OutputFile> file_;
  };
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

  // The failure's answer, unless the services have begun to go.
  BlockFailure startFailure(const host::Command& command, std::string_view action);
  // The file the processor's settings name for its output, when it writes one.
  std::optional<std::string> outputFile() const;
  void routeStart(const ProcessingStart& start, Presence::Visit& visit);
  void grantOutput(const std::shared_ptr<OutputFile>& file, platform::PathHold hold);
  // A start that waited for the hold goes where its output's settings lead now.
  void resumeStart(const ProcessingStart& start, const std::shared_ptr<OutputFile>& file,
                   Presence::Visit& visit);
  void startInto(const ProcessingStart& start, const std::shared_ptr<OutputFile>& file,
                 Presence::Visit& visit);
  // Calls the processor for the entered run, outside the visit, and answers once the visit is
  // granted again; the start's use of `file` ends there.
  void callProcessor(const ProcessingStart& start, std::uint64_t run,
                     const std::shared_ptr<OutputFile>& file, Presence::Visit& visit);
  std::uint64_t enterRun(const std::shared_ptr<OutputFile>& file);
  void acceptRun(std::uint64_t run);
  void takeBackRun(std::uint64_t run);
  // The settled run's file, with a use taken for the result's delivery.
  std::shared_ptr<OutputFile> settleOldestRun(bool succeeded);
  // These three under `runsMutex_`. Settles the run's output and forgets the run.
  void endRun(std::list<Run>::iterator entry, Ending ending);
  void keepSuccess(OutputFile& file, Run& run, bool liesAtThePath, bool last);
  // Lets the hold go when nothing keeps it.
  void letGoUnused(OutputFile& file);
  void letGo(OutputFile& file);
  // Serves the cancels that waited for a start which has ended.
  void startEnded(std::uint64_t start, bool accepted);

  // Runs `deliver`, which sends `event` to its listener on a kit thread; what it throws ends
  // there, logged by the event's name, so that it never reaches the kit.
  void guardDelivery(std::string_view event, const std::function<void()>& deliver);

  Services& services_;
  const std::shared_ptr<Presence> presence_;
  kit::tvxQAGImageProcessor& processor_;
  DelegateRef delegate_;
  ListenerSlot<Configuration> configuration_;
  mutable std::mutex runsMutex_;
  std::uint64_t nextRun_ = 0;
  std::list<Run> runs_;  // oldest first
  std::uint64_t nextStart_ = 0;
  std::vector<std::uint64_t> unansweredStarts_;
  std::vector<WaitingCancel> waitingCancels_;  // in the order they came
  std::vector<std::shared_ptr<OutputFile>> outputs_;
  // A set slot is the listener's flag; it keeps the whole command.
  ListenerSlot<host::Command> imageOutListener_;
  ListenerSlot<host::Command> processProgressListener_;
  ListenerSlot<host::Command> analysisCompleteListener_;
  ListenerSlot<host::Command> analysisProgressListener_;
};

}  // namespace webshell::bridge
