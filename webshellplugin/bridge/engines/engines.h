// The image processor family: full processing of a stored image into a new one, quick analysis,
// cancelling, four listeners for the processor's results, and the processor's options.
//
// Starts run in background blocks and answer from there; the processor's results arrive on kit
// threads and are answered from them.
#pragma once

#include <algorithm>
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
  //
  // The kit may read its output's settings at any time during a run, so every file that they name
  // from the moment a start reads them until its run ends joins the run. A change of the path or
  // of the representation is made and answered at once; each run under way that does not hold the
  // file named then takes its turn in that file's queue, behind the writers that hold it or wait
  // for it, and the change does not wait for the turn. When the turn comes the run takes the file
  // as a start into it would, keeps it until the run ends and settles it by the rules above; a
  // run that has ended by then leaves the hold to go at once. A start whose settings change while
  // it reads them reads them again, so that no change misses its run.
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
    std::vector<std::uint64_t> joining;    // the runs that wait for the hold to join it
    // The starts not yet answered, the results not yet delivered and the runs joining that keep
    // the hold.
    int uses = 0;
    bool open = false;       // the old file has been set aside for the runs under way
    bool oldStays = false;   // the old file could not be set aside
    bool succeeded = false;  // a run has succeeded, and `kept` is its output
    // The output of the last success, set aside; nothing when it lies at the path already, or
    // when that run left none.
    platform::SetAsideFile kept;
  };
  // A run's share of a file that it holds.
  struct RunFile {
    std::shared_ptr<OutputFile> file;
    // Its output, once a later start set it aside.
    std::optional<platform::SetAsideFile> output;
    bool leftAFile = false;  // its start returned with a file at the path
  };
  struct Run {
    std::uint64_t id;
    std::vector<RunFile> files;  // the file its start read first, then those it joined
    bool accepted = false;       // its start returned 0
  };
  using Files = std::vector<std::shared_ptr<OutputFile>>;
  enum class Ending { TakenBack, Failed, Succeeded };
  // Keeps the files' holds while it lives, and lets go of a use of each as it goes.
  class FileUses {
   public:
    FileUses(tvxPGEngines& engines, Files files) : engines_(engines), files_(std::move(files)) {}
    ~FileUses() {
      for (const std::shared_ptr<OutputFile>& file : files_) engines_.letGo(*file);
    }
    FileUses(const FileUses&) = delete;
    FileUses& operator=(const FileUses&) = delete;

   private:
    tvxPGEngines& engines_;
    Files files_;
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
  // Enters the start's run where the output's settings lead, and calls the processor, once the
  // file there has been granted to the service's starts; `granted` is such a file whose use the
  // start keeps, when it waited for it.
  void routeStart(const ProcessingStart& start, Presence::Visit& visit,
                  std::shared_ptr<OutputFile> granted = nullptr);
  void askForHold(const std::shared_ptr<OutputFile>& file, const std::string& path);
  void grantOutput(const std::shared_ptr<OutputFile>& file, platform::PathHold hold);
  // After a change of the output's settings: the runs under way join the file named now.
  void joinNamedOutput();
  // Calls the processor for the entered run, outside the visit, and answers once the visit is
  // granted again; the start's use of `file` ends there.
  void callProcessor(const ProcessingStart& start, std::uint64_t run,
                     const std::shared_ptr<OutputFile>& file, Presence::Visit& visit);
  void acceptRun(std::uint64_t run);
  // The files of the run taken back, each with a use taken until the refusal has been answered.
  Files takeBackRun(std::uint64_t run);
  // The settled run's files, each with a use taken for the result's delivery.
  Files settleOldestRun(bool succeeded);
  // These under `runsMutex_`. The listed file for `key`, listed now when `asks` comes back true.
  std::shared_ptr<OutputFile> listedFile(const std::string& key, bool& asks);
  // Made whole before it is listed: when a step throws, what was set aside goes back with it.
  std::uint64_t enterRun(const std::shared_ptr<OutputFile>& file);
  RunFile takeFile(const std::shared_ptr<OutputFile>& file);
  void joinFile(Run& run, const std::shared_ptr<OutputFile>& file);
  // The run's files, each with a use taken.
  static Files usesOf(const Run& run);
  template <typename SomeRun>
  static auto* shareOf(SomeRun& run, const OutputFile& file) {
    const auto share = std::ranges::find_if(
        run.files, [&](const RunFile& held) { return held.file.get() == &file; });
    return share == run.files.end() ? nullptr : &*share;
  }
  // Settles the run's outputs and forgets the run.
  void endRun(std::list<Run>::iterator entry, Ending ending);
  void endShare(std::uint64_t run, RunFile& share, Ending ending);
  void keepSuccess(OutputFile& file, RunFile& share, bool liesAtThePath, bool last);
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
  std::uint64_t settingsChanges_ = 0;          // the changes of the output's settings made so far
  std::vector<WaitingCancel> waitingCancels_;  // in the order they came
  std::vector<std::shared_ptr<OutputFile>> outputs_;
  // A set slot is the listener's flag; it keeps the whole command.
  ListenerSlot<host::Command> imageOutListener_;
  ListenerSlot<host::Command> processProgressListener_;
  ListenerSlot<host::Command> analysisCompleteListener_;
  ListenerSlot<host::Command> analysisProgressListener_;
};

}  // namespace webshell::bridge
