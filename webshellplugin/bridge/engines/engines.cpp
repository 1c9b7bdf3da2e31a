#include "webshellplugin/bridge/engines/engines.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/corner_dictionary.h"
#include "webshellplugin/bridge/engines/processor_settings.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/base64.h"
#include "webshellplugin/platform/coercions.h"
#include "webshellplugin/platform/files.h"

namespace webshell::bridge {

namespace {

constexpr Method<tvxPGEngines> kMethods[] = {
    {"setImageProcessorOptions", &tvxPGEngines::setImageProcessorOptions},
    {"getImageProcessorOptions", &tvxPGEngines::getImageProcessorOptions},
    {"specifyProcessedImageFilePath", &tvxPGEngines::specifyProcessedImageFilePath},
    {"getProcessedImageFilePath", &tvxPGEngines::getProcessedImageFilePath},
    {"processImage", &tvxPGEngines::processImage},
    {"cancelImageProcess", &tvxPGEngines::cancelImageProcess},
    {"addImageOutEventListener", &tvxPGEngines::addImageOutEventListener},
    {"removeImageOutEventListener", &tvxPGEngines::removeImageOutEventListener},
    {"addProcessProgressListener", &tvxPGEngines::addProcessProgressListener},
    {"removeProcessProgressListener", &tvxPGEngines::removeProcessProgressListener},
    {"doQuickAnalysis", &tvxPGEngines::doQuickAnalysis},
    {"doQuickAnalysisWithSettings", &tvxPGEngines::doQuickAnalysisWithSettings},
    {"addAnalysisCompleteListener", &tvxPGEngines::addAnalysisCompleteListener},
    {"removeAnalysisCompleteListener", &tvxPGEngines::removeAnalysisCompleteListener},
    {"addAnalysisProgressListener", &tvxPGEngines::addAnalysisProgressListener},
    {"removeAnalysisProgressListener", &tvxPGEngines::removeAnalysisProgressListener},
};

constexpr std::string_view kNoActiveProcess = "There is no active process to cancel.";
constexpr double kBestJpegQuality = 1;

host::Dictionary busyAnswer() {
  return {{"ErrorMsg", "Image processor is busy for page process"},
          {"ErrorDesc",
           "Another thread is calling the image processor for page process operation. Application "
           "can either retry after certain period of time, or cancel the operation."}};
}

// Whether a file or a link lies at `path`: what a processor's output leaves there.
bool liesAFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  return std::filesystem::is_regular_file(status) || std::filesystem::is_symlink(status);
}

// What lies at `path`, set aside; nothing when it cannot be, and it then stays at the path.
platform::SetAsideFile setAsideOrNothing(const std::string& path) {
  try {
    return platform::SetAsideFile(path);
  } catch (...) {
    return {};
  }
}

}  // namespace

std::shared_ptr<tvxPGEngines> tvxPGEngines::make(Services& services) {
  auto engines = std::make_shared<tvxPGEngines>(services);
  engines->configuration_.set(services.environment().newImageProcessorConfiguration());
  return engines;
}

tvxPGEngines::tvxPGEngines(Services& services)
    : services_(services),
      presence_(services.presence()),
      processor_(services.environment().imageProcessorInstance()) {}

tvxPGEngines::~tvxPGEngines() {
  std::lock_guard lock(runsMutex_);
  while (!runs_.empty()) endRun(runs_.begin(), Ending::Failed);
  for (const std::shared_ptr<OutputFile>& file : outputs_) file->hold.release();
  outputs_.clear();
}

bool tvxPGEngines::perform(std::string_view method, const host::Command& command) {
  return performFrom<tvxPGEngines>(*this, kMethods, method, command);
}

void tvxPGEngines::sendCode(int code, const host::Command& command) {
  sendCodeAnswer(delegate_, services_.environment().errors(), code, command->callbackId);
}

void tvxPGEngines::answerStart(int code, const host::Command& command) {
  if (code == kit::kImageProcessorBusyCode)
    return delegate_.failure(busyAnswer(), command->callbackId);
  sendCode(code, command);
}

void tvxPGEngines::processImage(const host::Command& command) {
  const std::string* imageID = firstString(*command);
  if (!imageID) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  std::shared_ptr<kit::tvxQAFImage> image = services_.imageArray().getImageObjectWithID(*imageID);
  if (!image) return sendFailureText(delegate_, kImageIdNotValid, command->callbackId);

  const ProcessingStart start{command, std::move(image),
                              std::make_shared<PendingStart>(shared_from_this())};
  tvxHelperMethods::runInBackground(
      services_,
      [this, start](Presence::Visit& visit) {
        processor_.setDelegate(weak_from_this());
        routeStart(start, visit);
      },
      startFailure(command, "qagProcessImage"));
}

BlockFailure tvxPGEngines::startFailure(const host::Command& command, std::string_view action) {
  return failureAnswer(services_.logging(), delegate_, action, kParametersIncorrect,
                       command->callbackId);
}

std::optional<std::string> tvxPGEngines::outputFile() const {
  const int representation = processor_.processedImageRepresentation();
  if (representation != kit::IMAGE_REP_FILE && representation != kit::IMAGE_REP_BOTH)
    return std::nullopt;
  return processor_.getProcesedImageFilePath();
}

// A start into a file whose hold this service's starts have been granted goes to the processor
// at once, which answers it: the service keeps no queue of starts. The first start into a file
// asks for its hold, waiting as queued work while other writers hold or wait for the path, and
// the starts into the file that come meanwhile wait with it. A start that waited goes where the
// output's settings lead once the hold is granted, since the kit takes its own from them as it
// is called.
void tvxPGEngines::routeStart(const ProcessingStart& start, Presence::Visit& visit,
                              std::shared_ptr<OutputFile> granted) {
  for (;;) {
    std::uint64_t seen = 0;
    {
      std::lock_guard lock(runsMutex_);
      seen = settingsChanges_;
    }
    const std::optional<std::string> output = outputFile();
    const std::optional<std::string> key =
        output ? std::optional(platform::canonicalPath(*output)) : std::nullopt;
    std::shared_ptr<OutputFile> file;
    std::optional<std::uint64_t> run;
    bool asks = false;
    {
      std::lock_guard lock(runsMutex_);
      // A change made as the settings were read found no run of this start to join.
      if (settingsChanges_ != seen) continue;
      if (key) {
        file = granted && granted->key == *key ? granted : listedFile(*key, asks);
        if (file != granted) ++file->uses;
      }
      if (granted && file != granted) {
        --granted->uses;
        letGoUnused(*granted);
      }
      if (file && !file->granted) {
        file->waiting.push_back(start);
      } else {
        try {
          run = enterRun(file);
        } catch (...) {
          if (file) {
            --file->uses;
            letGoUnused(*file);
          }
          throw;
        }
      }
    }
    if (run) return callProcessor(start, *run, file, visit);
    if (asks) askForHold(file, *output);
    return;
  }
}

// The runs that joined the file while it waited for its turn take it now; those that have ended
// since need it no more.
void tvxPGEngines::grantOutput(const std::shared_ptr<OutputFile>& file, platform::PathHold hold) {
  std::vector<ProcessingStart> waiting;
  {
    std::lock_guard lock(runsMutex_);
    file->hold = std::move(hold);
    file->granted = true;
    waiting.swap(file->waiting);
    for (const std::uint64_t joining : std::exchange(file->joining, {})) {
      --file->uses;
      const auto run = std::ranges::find(runs_, joining, &Run::id);
      if (run != runs_.end()) joinFile(*run, file);
    }
    letGoUnused(*file);
  }
  for (const ProcessingStart& start : waiting) {
    tvxHelperMethods::runInBackground(
        services_, [this, start, file](Presence::Visit& visit) { routeStart(start, visit, file); },
        startFailure(start.command, "qagProcessImage"));
  }
}

// The change has been made: it waits for no turn, and the file's writers asking after it wait for
// the runs.
void tvxPGEngines::joinNamedOutput() {
  const std::optional<std::string> output = outputFile();
  const std::optional<std::string> key =
      output ? std::optional(platform::canonicalPath(*output)) : std::nullopt;
  std::shared_ptr<OutputFile> file;
  bool asks = false;
  {
    std::lock_guard lock(runsMutex_);
    ++settingsChanges_;
    if (!key) return;
    for (Run& run : runs_) {
      const bool holds = std::ranges::any_of(
          run.files, [&](const RunFile& share) { return share.file->key == *key; });
      if (holds) continue;
      if (!file) file = listedFile(*key, asks);
      if (file->granted) {
        joinFile(run, file);
      } else if (std::ranges::find(file->joining, run.id) == file->joining.end()) {
        file->joining.push_back(run.id);
        ++file->uses;
      }
    }
  }
  if (asks) askForHold(file, *output);
}

// Waits as queued work while other writers hold or wait for the path.
void tvxPGEngines::askForHold(const std::shared_ptr<OutputFile>& file, const std::string& path) {
  tvxHelperMethods::runWhenPathFree(services_, path, [this, file](platform::PathHold hold) {
    grantOutput(file, std::move(hold));
  });
}

std::shared_ptr<tvxPGEngines::OutputFile> tvxPGEngines::listedFile(const std::string& key,
                                                                   bool& asks) {
  const auto listed = std::ranges::find(
      outputs_, key, [](const auto& file) -> const std::string& { return file->key; });
  asks = listed == outputs_.end();
  if (!asks) return *listed;
  auto file = std::make_shared<OutputFile>();
  file->key = key;
  return outputs_.emplace_back(std::move(file));
}

void tvxPGEngines::callProcessor(const ProcessingStart& start, std::uint64_t run,
                                 const std::shared_ptr<OutputFile>& file, Presence::Visit& visit) {
  const std::optional<Configuration> configuration = configuration_.get();
  kit::tvxQAGImageProcessor& processor = processor_;
  int code = 0;
  std::exception_ptr thrown;
  // The services may go while the kit works, and their runs with them: the start then touches
  // nothing as the kit returns.
  const bool stayed = visit.outside([&] {
    try {
      code = configuration && *configuration ? processor.processImage(start.image, *configuration)
                                             : processor.processImage(start.image);
    } catch (...) {
      thrown = std::current_exception();
    }
  });
  if (!stayed) return;
  // The paths are let go once the start has been answered.
  const FileUses use(*this, file ? Files{file} : Files{});
  if (thrown) {
    const FileUses takenBack(*this, takeBackRun(run));
    std::rethrow_exception(thrown);
  }
  if (code == 0) {
    acceptRun(run);
    // Cancels that waited for this start reach the processor before the page hears of it.
    start.pending->end(true);
    return answerStart(code, start.command);
  }
  const FileUses takenBack(*this, takeBackRun(run));
  answerStart(code, start.command);
  start.pending->end(false);
}

std::uint64_t tvxPGEngines::enterRun(const std::shared_ptr<OutputFile>& file) {
  Run run{nextRun_};
  if (file) run.files.push_back(takeFile(file));
  ++nextRun_;
  runs_.push_back(std::move(run));
  return runs_.back().id;
}

// The first run under way into a file sets the old file aside; a later one sets aside what an
// earlier run left there.
tvxPGEngines::RunFile tvxPGEngines::takeFile(const std::shared_ptr<OutputFile>& file) {
  if (!file->open) {
    file->hold.setAside();
    file->oldStays = liesAFile(file->hold.path());
    file->open = true;
    return RunFile{file};
  }
  for (auto earlier = runs_.rbegin(); earlier != runs_.rend(); ++earlier) {
    RunFile* share = shareOf(*earlier, *file);
    if (!share || share->output) continue;
    platform::SetAsideFile left(file->hold.path());
    if (left.held()) share->output = std::move(left);
    break;
  }
  return RunFile{file};
}

// A file that cannot be set aside as the run joins it stays at the path for the kit to write
// over, as an old file that could not be set aside does: the change has been made already.
void tvxPGEngines::joinFile(Run& run, const std::shared_ptr<OutputFile>& file) {
  try {
    run.files.push_back(takeFile(file));
  } catch (...) {
    if (!file->open) {
      file->open = true;
      file->oldStays = liesAFile(file->hold.path());
    }
    run.files.push_back(RunFile{file});
  }
}

void tvxPGEngines::acceptRun(std::uint64_t run) {
  std::lock_guard lock(runsMutex_);
  const auto entry = std::ranges::find(runs_, run, &Run::id);
  if (entry == runs_.end()) return;
  entry->accepted = true;
  for (RunFile& share : entry->files) share.leftAFile = liesAFile(share.file->hold.path());
}

tvxPGEngines::Files tvxPGEngines::usesOf(const Run& run) {
  Files files;
  for (const RunFile& share : run.files) {
    ++share.file->uses;
    files.push_back(share.file);
  }
  return files;
}

tvxPGEngines::Files tvxPGEngines::takeBackRun(std::uint64_t run) {
  std::lock_guard lock(runsMutex_);
  if (runs_.empty()) return {};
  // When a result came for a start made at the same time, it settled this run, the oldest, in
  // place of its own; the oldest run that is left is then taken back instead, so that what is
  // left counts the runs still under way.
  auto entry = std::ranges::find(runs_, run, &Run::id);
  if (entry == runs_.end()) entry = runs_.begin();
  Files files = usesOf(*entry);
  endRun(entry, Ending::TakenBack);
  return files;
}

tvxPGEngines::Files tvxPGEngines::settleOldestRun(bool succeeded) {
  std::lock_guard lock(runsMutex_);
  // A result with no run entered (one the service did not start) settles nothing.
  if (runs_.empty()) return {};
  Files files = usesOf(runs_.front());
  endRun(runs_.begin(), succeeded ? Ending::Succeeded : Ending::Failed);
  return files;
}

void tvxPGEngines::endRun(std::list<Run>::iterator entry, Ending ending) {
  Run run = std::move(*entry);
  runs_.erase(entry);
  for (RunFile& share : run.files) endShare(run.id, share, ending);
}

void tvxPGEngines::endShare(std::uint64_t run, RunFile& share, Ending ending) {
  OutputFile& file = *share.file;
  const bool last =
      std::ranges::none_of(runs_, [&](const Run& other) { return shareOf(other, file); });
  // A refused start left no output. A result's output lies at the path unless it has one set
  // aside, or a later start left its own there, which is then the later run's.
  const bool liesAtThePath = ending != Ending::TakenBack && !share.output &&
                             std::ranges::none_of(runs_, [&](const Run& later) {
                               const RunFile* theirs = shareOf(later, file);
                               return theirs && later.id > run && theirs->leftAFile;
                             });
  if (ending == Ending::Succeeded) {
    keepSuccess(file, share, liesAtThePath, last);
  } else if (share.output) {
    share.output->drop();
  } else if (liesAtThePath && !file.oldStays) {
    setAsideOrNothing(file.hold.path()).drop();
  }
  // An old file that could not be set aside may be what lies there: it stays, for the kit to
  // write over.
  if (last) {
    if (file.succeeded) {
      file.kept.restore();
      file.hold.keepNewFile();
    } else {
      file.hold.restoreOldFile();
    }
    file.open = file.succeeded = file.oldStays = false;
  }
  letGoUnused(file);
}

void tvxPGEngines::keepSuccess(OutputFile& file, RunFile& share, bool liesAtThePath, bool last) {
  file.kept.drop();
  file.succeeded = true;
  if (share.output) {
    file.kept = std::move(*share.output);
  } else if (liesAtThePath && !last) {
    file.kept = setAsideOrNothing(file.hold.path());
  }
  // Otherwise left at the path, where it stays; or none at all.
}

void tvxPGEngines::letGoUnused(OutputFile& file) {
  if (file.uses > 0 ||
      std::ranges::any_of(runs_, [&](const Run& run) { return shareOf(run, file) != nullptr; }))
    return;
  // Let go under the runs' lock, so that a start never finds the path held with nothing to join.
  file.hold.release();
  std::erase_if(outputs_,
                [&](const std::shared_ptr<OutputFile>& listed) { return listed.get() == &file; });
}

void tvxPGEngines::letGo(OutputFile& file) {
  std::lock_guard lock(runsMutex_);
  --file.uses;
  letGoUnused(file);
}

bool tvxPGEngines::isProcessing() const {
  std::lock_guard lock(runsMutex_);
  return std::ranges::any_of(runs_, &Run::accepted);
}

void tvxPGEngines::cancelImageProcess(const host::Command& command) {
  bool underWay = false;
  {
    std::lock_guard lock(runsMutex_);
    underWay = std::ranges::any_of(runs_, &Run::accepted);
    // A cancel sent after starts that have not been answered yet is meant for their runs.
    if (!underWay && !unansweredStarts_.empty())
      return waitingCancels_.push_back(WaitingCancel{command, unansweredStarts_});
  }
  if (!underWay) return sendFailureText(delegate_, kNoActiveProcess, command->callbackId);
  processor_.setDelegate(weak_from_this());
  processor_.cancelProcessing();
}

tvxPGEngines::PendingStart::PendingStart(const std::shared_ptr<tvxPGEngines>& engines)
    : engines_(engines) {
  std::lock_guard lock(engines->runsMutex_);
  id_ = engines->nextStart_++;
  engines->unansweredStarts_.push_back(id_);
}

tvxPGEngines::PendingStart::~PendingStart() { end(false); }

void tvxPGEngines::PendingStart::end(bool accepted) {
  if (ended_.exchange(true)) return;
  if (const std::shared_ptr<tvxPGEngines> engines = engines_.lock())
    engines->startEnded(id_, accepted);
}

// A cancel that waited for the start goes to the processor when the start is accepted, while a
// run is under way, and is refused once every start it waited for has been refused; what later
// starts do is not its concern.
void tvxPGEngines::startEnded(std::uint64_t start, bool accepted) {
  // A start dropped as the services go takes the cancels that waited for it along, unanswered.
  const Presence::Visit visit(presence_);
  if (!visit) return;
  std::vector<host::Command> cancels;
  bool reaches = false;
  {
    std::lock_guard lock(runsMutex_);
    std::erase(unansweredStarts_, start);
    reaches = accepted && std::ranges::any_of(runs_, &Run::accepted);
    for (auto waiting = waitingCancels_.begin(); waiting != waitingCancels_.end();) {
      if (std::erase(waiting->starts, start) == 0 || (!accepted && !waiting->starts.empty())) {
        ++waiting;
        continue;
      }
      cancels.push_back(std::move(waiting->command));
      waiting = waitingCancels_.erase(waiting);
    }
  }
  if (reaches && !cancels.empty()) processor_.setDelegate(weak_from_this());
  // Called as a start ends, or as its block goes: what a cancel's answer throws ends here.
  for (const host::Command& cancel : cancels) {
    guardDelivery("qagCancelImageProcess", [&] {
      if (reaches) return processor_.cancelProcessing();
      sendFailureText(delegate_, kNoActiveProcess, cancel->callbackId);
    });
  }
}

void tvxPGEngines::doQuickAnalysis(const host::Command& command) {
  startQuickAnalysis(command, false);
}

void tvxPGEngines::doQuickAnalysisWithSettings(const host::Command& command) {
  startQuickAnalysis(command, true);
}

void tvxPGEngines::startQuickAnalysis(const host::Command& command, bool withSettings) {
  const host::Dictionary* argument = firstDictionary(*command);
  const auto isNullEntry = [&](std::string_view key) {
    const host::Value* entry =
        argument->find(key) == argument->end() ? nullptr : &argument->find(key)->second;
    return entry && entry->isNull();
  };
  if (!argument || isNullEntry("imageID") || isNullEntry("generateOutputImage") ||
      (withSettings && isNullEntry("settings"))) {
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  }
  const std::string* imageID = stringEntry(*argument, "imageID");
  std::shared_ptr<kit::tvxQAFImage> image =
      imageID ? services_.imageArray().getImageObjectWithID(*imageID) : nullptr;
  if (!image) return sendFailureText(delegate_, kImageIdNotValid, command->callbackId);
  const host::Value* generate = presentEntry(*argument, "generateOutputImage");
  const bool generateImage = generate && platform::boolValue(*generate);

  std::shared_ptr<kit::tvxQAFQuickAnalysisSettings> settings;
  if (withSettings) {
    settings = services_.environment().newQuickAnalysisSettings();
    if (const host::Value* given = presentEntry(*argument, "settings")) {
      const host::Dictionary* dictionary = given->asDictionary();
      if (!dictionary) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
      readQuickAnalysisSettings(*dictionary, *settings);
    }
  }

  tvxHelperMethods::runInBackground(
      services_,
      [this, command, image, generateImage, settings](Presence::Visit& visit) {
        processor_.setDelegate(weak_from_this());
        kit::tvxQAGImageProcessor& processor = processor_;
        int code = 0;
        // The services may go while the kit works: the start then touches nothing as it returns.
        if (!visit.outside([&] {
              code = settings ? processor.doQuickAnalysis(image, generateImage, settings)
                              : processor.doQuickAnalysis(image, generateImage);
            })) {
          return;
        }
        answerStart(code, command);
      },
      startFailure(command, withSettings ? "qagImageProcessorDoQuickAnalysisWithSettings"
                                         : "qagImageProcessorDoQuickAnalysis"));
}

void tvxPGEngines::addImageOutEventListener(const host::Command& command) {
  imageOutListener_.set(command);
  delegate_.success(eventRegistered(), command->callbackId);
}

void tvxPGEngines::removeImageOutEventListener(const host::Command& command) {
  imageOutListener_.clear();
  delegate_.success(eventUnregistered(), command->callbackId);
}

void tvxPGEngines::addProcessProgressListener(const host::Command& command) {
  processProgressListener_.set(command);
  delegate_.success(eventRegistered(), command->callbackId);
}

void tvxPGEngines::removeProcessProgressListener(const host::Command& command) {
  processProgressListener_.clear();
  // This one answer goes through the main queue.
  std::weak_ptr<tvxPGEngines> self = weak_from_this();
  services_.platform().mainQueue().async([self, command] {
    if (auto engines = self.lock())
      engines->delegate_.success(eventUnregistered(), command->callbackId);
  });
}

void tvxPGEngines::addAnalysisCompleteListener(const host::Command& command) {
  analysisCompleteListener_.set(command);
  delegate_.success(eventRegistered(), command->callbackId);
}

void tvxPGEngines::removeAnalysisCompleteListener(const host::Command& command) {
  analysisCompleteListener_.clear();
  delegate_.success(eventUnregistered(), command->callbackId);
}

void tvxPGEngines::addAnalysisProgressListener(const host::Command& command) {
  analysisProgressListener_.set(command);
  delegate_.success(eventRegistered(), command->callbackId);
}

void tvxPGEngines::removeAnalysisProgressListener(const host::Command& command) {
  analysisProgressListener_.clear();
  delegate_.success(eventUnregistered(), command->callbackId);
}

void tvxPGEngines::sendToListener(const ListenerSlot<host::Command>& listener, bool success,
                                  host::Value value) {
  const std::optional<host::Command> command = listener.get();
  if (!command) return;
  if (success) {
    delegate_.success(std::move(value), (*command)->callbackId);
  } else {
    delegate_.failure(std::move(value), (*command)->callbackId);
  }
}

void tvxPGEngines::guardDelivery(std::string_view event, const std::function<void()>& deliver) {
  try {
    deliver();
  } catch (...) {
    try {
      services_.logging().logLazily([&] {
        return std::string(event) + " ended by an exception: " + textOfExceptionInFlight() + "\n";
      });
    } catch (...) {
      // Not even the line could be written; the kit's thread goes on all the same.
    }
  }
}

// Each result, from a kit thread, touches nothing once the services have begun to go.
void tvxPGEngines::imageOut(int status, const std::string&,
                            std::shared_ptr<kit::tvxQAFImage> outputImage) {
  const Presence::Visit visit(presence_);
  if (!visit) return;
  tvxPGLoggingInternal& logging = services_.logging();
  // Every result ends its run, heard or not, so that a cancel after the last one is refused. Its
  // paths are held until the result has been delivered.
  const FileUses settled(*this, settleOldestRun(status == 0));
  guardDelivery("imageOut", [&] {
    logging.log("imageOut delegate method\n");
    if (!imageOutListener_.isSet()) {
      return logging.log("No image out listener or listener removed\n");
    }
    kit::tvxError& errors = services_.environment().errors();
    if (status != 0) {
      return sendToListener(imageOutListener_, false,
                            tvxError2Dictionary::getDictionaryFromErrorCode(errors, status));
    }
    if (!outputImage) return;
    logging.log("imageOut SUCCESS\n");
    const std::string imageID = outputImage->getImageID();
    tvxImageArray& store = services_.imageArray();
    store.addImageToDictionary(std::move(outputImage));
    sendToListener(imageOutListener_, true, eventRaised(store.getImagePropertiesWithID(imageID)));
  });
}

void tvxPGEngines::processProgress(int status, const std::string&, const std::string&,
                                   int percent) {
  const Presence::Visit visit(presence_);
  if (!visit || !processProgressListener_.isSet()) return;
  guardDelivery("processProgress", [&] {
    services_.logging().logLazily(
        [&] { return "process percentage  = " + std::to_string(percent) + "\n"; });
    if (status != 0) {
      return sendToListener(processProgressListener_, false,
                            tvxError2Dictionary::getDictionaryFromErrorCode(
                                services_.environment().errors(), status));
    }
    sendToListener(processProgressListener_, true, eventRaised({{"ProgressPercent", percent}}));
  });
}

void tvxPGEngines::analysisComplete(int status, const std::string&,
                                    std::shared_ptr<kit::tvxQAFImage> outputImage) {
  const Presence::Visit visit(presence_);
  if (!visit) return;
  guardDelivery("analysisComplete", [&] {
    if (!analysisCompleteListener_.isSet()) {
      return services_.logging().log("No analysisComplete listener or listener removed\n");
    }
    if (status != 0) {
      return sendToListener(analysisCompleteListener_, false,
                            tvxError2Dictionary::getDictionaryFromErrorCode(
                                services_.environment().errors(), status));
    }
    if (outputImage) sendToListener(analysisCompleteListener_, true, analysisEvent(outputImage));
  });
}

host::Dictionary tvxPGEngines::analysisEvent(std::shared_ptr<kit::tvxQAFImage> outputImage) {
  const std::string imageID = outputImage->getImageID();
  const kit::tvxQAFQuickAnalysisFeedback feedback = outputImage->imageQuickAnalysisFeedback();
  tvxImageArray& store = services_.imageArray();
  store.addImageToDictionary(std::move(outputImage));

  std::string reviewImage;
  if (feedback.quickReviewUIImage && !feedback.quickReviewUIImage->empty()) {
    reviewImage = platform::base64Encode(
        services_.platform().codec().encodeJpeg(*feedback.quickReviewUIImage, kBestJpegQuality));
  }
  host::Dictionary event{
      {"image", store.getImagePropertiesWithID(imageID)},
      {"QuickAnalysisFeedback", host::Dictionary{{"imageID", imageID},
                                                 {"blurry", feedback.isBlurry},
                                                 {"overSaturated", feedback.isOverSaturated},
                                                 {"underSaturated", feedback.isUnderSaturated},
                                                 {"glareDetected", feedback.isGlareDetected}}},
      {"viewBoundariesImage", std::move(reviewImage)},
      {"BoundingTetragon", cornerDictionary(feedback.tetragonCorners, CornerNumbers::Single)},
  };
  return eventRaised(std::move(event));
}

void tvxPGEngines::analysisProgress(int status, const std::string&, const std::string&,
                                    int percent) {
  const Presence::Visit visit(presence_);
  if (!visit || !analysisProgressListener_.isSet()) return;
  guardDelivery("analysisProgress", [&] {
    if (status != 0) {
      return sendToListener(analysisProgressListener_, false,
                            tvxError2Dictionary::getDictionaryFromErrorCode(
                                services_.environment().errors(), status));
    }
    services_.logging().logLazily(
        [&] { return "Analysis Process Percentage = " + std::to_string(percent) + "\n"; });
    sendToListener(analysisProgressListener_, true,
                   eventRaised({{"AnalysisProgressPercent", percent}}));
  });
}

}  // namespace webshell::bridge
