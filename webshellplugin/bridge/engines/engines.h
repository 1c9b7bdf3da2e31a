// The image processor family: full processing of a stored image into a new one, quick analysis,
// cancelling, four listeners for the processor's results, and the processor's options.
//
// Starts run in background blocks and answer from there; the processor's results arrive on kit
// threads and are answered from them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/engines/output_shares.h"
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
  // Answers as failed the results whose files are not in place yet, and lets the runs left under
  // way and their names go (output_shares.h). A start inside the processor then touches nothing
  // as it returns.
  ~tvxPGEngines() override { outputs_.close(); }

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
  // How many entries the runs' ledger keeps now (output_shares.h): bounded by the runs the kit
  // has not answered, however many have come.
  std::size_t keptOfRuns() const { return outputs_.kept(); }

 private:
  using Configuration = std::shared_ptr<const kit::TVXImageProcessorConfiguration>;

  void startQuickAnalysis(const host::Command& command, bool withSettings);
  // Whether the processor's representation gives a file output.
  bool fileOutput() const;
  // The answer to a start: success with code 0's dictionary, the busy answer, or the code's.
  void answerStart(int code, const host::Command& command);
  void sendToListener(const ListenerSlot<host::Command>& listener, bool success, host::Value value);
  void sendCode(int code, const host::Command& command);
  host::Dictionary describeOptions() const;
  // Stores the analysed image and describes it with its feedback.
  host::Dictionary analysisEvent(std::shared_ptr<kit::tvxQAFImage> outputImage);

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
  // Calls the processor outside the visit, and answers once the visit is granted again.
  void callProcessor(const host::Command& command, const std::shared_ptr<kit::tvxQAFImage>& image,
                     OutputShares::Entry& entry, PendingStart& pending, Presence::Visit& visit);
  // Sends a run's result to the image-out listener, once its file is in place.
  void deliverImageOut(int status, std::shared_ptr<kit::tvxQAFImage> outputImage, bool lost);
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
  // How the runs share their output files.
  OutputShares outputs_{services_, [this](const std::string& name) {
                          return processor_.specifyProcessedImageFilePath(name);
                        }};
  mutable std::mutex startsMutex_;
  std::uint64_t nextStart_ = 0;
  std::vector<std::uint64_t> unansweredStarts_;
  std::vector<WaitingCancel> waitingCancels_;  // in the order they came
  // A set slot is the listener's flag; it keeps the whole command.
  ListenerSlot<host::Command> imageOutListener_;
  ListenerSlot<host::Command> processProgressListener_;
  ListenerSlot<host::Command> analysisCompleteListener_;
  ListenerSlot<host::Command> analysisProgressListener_;
};

}  // namespace webshell::bridge
