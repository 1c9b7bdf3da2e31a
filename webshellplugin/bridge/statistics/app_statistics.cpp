#include "webshellplugin/bridge/statistics/app_statistics.h"

#include <algorithm>
#include <utility>

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/coercions.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/platform/path_holds.h"

namespace webshell::bridge {

namespace {

using Self = tvxPGAppStatistics;

constexpr Method<Self> kMethods[] = {
    {"startRecord", &Self::startRecord},
    {"stopRecord", &Self::stopRecord},
    {"writeToFile", &Self::writeToFile},
    {"setOptions", &Self::setOptions},
    {"getOptions", &Self::getOptions},
    {"purge", &Self::purge},
    {"isRecording", &Self::isRecording},
    {"export", &Self::exportStatistics},
    {"addExportListener", &Self::addExportListener},
    {"addWriteToFileListener", &Self::addWriteToFileListener},
    {"addThresholdListener", &Self::addThresholdListener},
    {"removeExportListener", &Self::removeExportListener},
    {"removeWriteToFileListener", &Self::removeWriteToFileListener},
    {"removeThresholdListener", &Self::removeThresholdListener},
    {"beginSession", &Self::beginSession},
    {"logSessionEvent", &Self::logSessionEvent},
    {"endSession", &Self::endSession},
};

std::string_view writeStatusName(int status) {
  return status == kit::kStatisticsInProgress ? "WRITE_STATUS_WRITING"
         : status == kit::kStatisticsComplete ? "WRITE_STATUS_COMPLETE"
                                              : "WRITE_STATUS_FAILED";
}

std::string_view exportStatusName(int status) {
  return status == kit::kStatisticsInProgress ? "EXPORTING"
         : status == kit::kStatisticsComplete ? "COMPLETE"
                                              : "FAILED";
}

std::optional<std::string> textEntry(const host::Dictionary& dictionary, std::string_view key) {
  const std::string* text = stringEntry(dictionary, key);
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

}  // namespace

tvxPGAppStatistics::tvxPGAppStatistics(Services& services)
    : services_(services), appStatistics_(services.environment().appStatisticsInstance()) {}

bool tvxPGAppStatistics::perform(std::string_view method, const host::Command& command) {
  return performFrom<Self>(*this, kMethods, method, command);
}

void tvxPGAppStatistics::sendCode(int code, const host::Command& command) {
  sendCodeAnswer(delegate_, services_.environment().errors(), code, command->callbackId);
}

void tvxPGAppStatistics::startRecord(const host::Command& command) {
  sendCode(appStatistics_.startRecord(), command);
}

void tvxPGAppStatistics::stopRecord(const host::Command& command) {
  sendCode(appStatistics_.stopRecord(), command);
}

void tvxPGAppStatistics::writeToFile(const host::Command& command) {
  changeStoreFile(command, "qamAppStatsWriteToFile", &kit::tvxQAMAppStatistics::writeToFile);
}

void tvxPGAppStatistics::purge(const host::Command& command) {
  changeStoreFile(command, "qamAppStatsPurge", &kit::tvxQAMAppStatistics::purge);
}

BlockFailure tvxPGAppStatistics::failureOf(const host::Command& command, std::string_view action) {
  return failureAnswer(services_.logging(), delegate_, action, kParametersIncorrect,
                       command->callbackId);
}

// The step is run by the service, from its order, on the thread that serves it: the action's own
// unless a step before it waits. It keeps no reference to the service: one would keep the service
// and its order alive for ever once the services had gone.
void tvxPGAppStatistics::changeStoreFile(const host::Command& command, std::string_view action,
                                         int (kit::tvxQAMAppStatistics::*operation)()) {
  sendInStoreOrder({std::nullopt, [this, command, action, operation](const Turn& turn) {
                      whenStoreFree(command, action, operation, turn);
                    }});
}

// A write or a purge of the store is one of its file's writers: it takes its place behind the
// others as it is served, and holds the file until it has been answered; the recorder is called
// in a background block once its turn has come. No change names another store before it has
// called the recorder.
void tvxPGAppStatistics::whenStoreFree(const host::Command& command, std::string_view action,
                                       int (kit::tvxQAMAppStatistics::*operation)(),
                                       const Turn& turn) {
  const std::optional<std::string> store = appStatistics_.filePath();
  const auto call = [self = shared_from_this(), command, operation, turn] {
    turn->begin();
    self->sendCode((self->appStatistics_.*operation)(), command);
    turn->end();
  };
  if (!store) return tvxHelperMethods::runInBackground(services_, call, failureOf(command, action));
  tvxHelperMethods::runWhenPathFree(
      services_, *store,
      [self = shared_from_this(), command, action, call](platform::PathHold hold) {
        auto held = std::make_shared<platform::PathHold>(std::move(hold));
        tvxHelperMethods::runInBackground(
            self->services_, [held, call] { call(); }, self->failureOf(command, action));
      },
      failureOf(command, action));
}

void tvxPGAppStatistics::isRecording(const host::Command& command) {
  delegate_.success(appStatistics_.isRecording(), command->callbackId);
}

// A store path that leaves Documents, is no text, or names something other than a file fails as
// the parameters do; the options applied before it stay applied.
void tvxPGAppStatistics::setOptions(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const host::Value* filePath = presentEntry(*argument, "filePath");
  services_.logging().logLazily([&] {
    return "app stats file path is " + appStatistics_.filePath().value_or("(null)") +
           " and the params file path is " +
           (filePath ? platform::description(*filePath) : std::string("(null)"));
  });
  if (const std::string* deviceID = stringEntry(*argument, "deviceId"))
    appStatistics_.setDeviceID(*deviceID);
  if (const host::Value* threshold = presentEntry(*argument, "fileSizeThreshold"))
    appStatistics_.setFileSizeThreshold(platform::intValue(*threshold));
  if (const host::Value* threshold = presentEntry(*argument, "ramSizeThreshold"))
    appStatistics_.setRamSizeThreshold(platform::intValue(*threshold));
  if (!filePath) return sendCode(0, command);
  const std::optional<std::string> absolute =
      filePath->isString()
          ? services_.imageArray().absoluteImagePathFromRelative(*filePath->asString())
          : std::nullopt;
  if (!absolute) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  // The change's place in its file is taken as it arrives, ahead of the writers sent after it.
  StoreChange change{command, *absolute, 0,
                     std::make_shared<platform::PathPlace>(tvxHelperMethods::takePathPlace(
                         services_, *absolute, failureOf(command, "qamAppStatsSetOptions")))};
  {
    std::lock_guard lock(storeMutex_);
    change.number = ++changesSent_;
  }
  sendInStoreOrder({std::move(change), {}});
}

// The store's writes, purges, exports and changes keep the page's order: each operation is made
// against the store that the changes sent before it name, and a change waits for the operations
// sent before it that had not yet called the recorder. A change is one of its file's writers:
// onto a free file it is made at once, on the thread that serves it, the action's own as a rule;
// onto a held one it waits as queued work, and the operations sent after it wait with it. A
// later change onto a free file does not wait for it, and once the recorder has taken it stays
// the store: the earlier one is then answered when its file comes free, as made and at once
// replaced. A later change that fails replaces nothing: the earlier one is made once its file
// comes free, and the operations sent after either wait for it until then.
void tvxPGAppStatistics::sendInStoreOrder(StoreStep step) {
  {
    std::lock_guard lock(storeMutex_);
    if (step.change) ++changesQueued_;
    storeOrder_.push_back(std::move(step));
  }
  serveStoreOrder();
}

// One thread at a time takes the steps that may start; a step that ends on the thread, or a
// thread that asks meanwhile, leaves the next to it, so that the stack stays as deep however
// many steps wait.
void tvxPGAppStatistics::serveStoreOrder() {
  {
    std::lock_guard lock(storeMutex_);
    if (serving_) return;
    serving_ = true;
  }
  for (;;) {
    StoreStep step;  // Gone, with any file it holds, before the next is taken.
    if (!takeNextStoreStep(step)) return;
    try {
      if (step.file.held()) {
        makeStoreChange(*step.change);
      } else if (step.change) {
        startStoreChange(*step.change);
      } else {
        step.operation(std::make_shared<StoreTurn>(shared_from_this()));
      }
    } catch (...) {
      // What the step answers went with the throw; the steps behind it are still served.
    }
  }
}

// Under the lock, and the serving thread lets go when nothing may start. Nothing starts as the
// services go: what waits goes unrun with them.
bool tvxPGAppStatistics::takeNextStoreStep(StoreStep& step) {
  std::lock_guard lock(storeMutex_);
  if (!changesReady_.empty() && changesUnderWay_ == 0 && !services_.going()) {
    step = std::move(changesReady_.front());
    changesReady_.pop_front();
    ++changesUnderWay_;
    return true;
  }
  const bool mayStart =
      !storeOrder_.empty() && changesUnderWay_ == 0 && !services_.going() &&
      (storeOrder_.front().change ? operationsNotBegun_ == 0 && operationsBeforeAChange_ == 0
                                  : !aChangeWaits());
  if (!mayStart) {
    serving_ = false;
    return false;
  }
  step = std::move(storeOrder_.front());
  storeOrder_.pop_front();
  if (step.change) {
    --changesQueued_;
    ++changesUnderWay_;
    changesWaiting_.insert(step.change->number);
  } else {
    ++operationsNotBegun_;
  }
  return true;
}

// Under the lock: whether a change that no later one has overtaken still waits for its file.
bool tvxPGAppStatistics::aChangeWaits() const {
  return !changesWaiting_.empty() && *changesWaiting_.rbegin() > latestMade_;
}

void tvxPGAppStatistics::startStoreChange(const StoreChange& change) {
  // Once it has asked for its turn in its file, the change waits for it, or has it already, and
  // the steps behind it go on.
  struct Asked {
    tvxPGAppStatistics& statistics;
    ~Asked() {
      std::lock_guard lock(statistics.storeMutex_);
      --statistics.changesUnderWay_;
    }
  } const asked{*this};
  change.place->finish([self = shared_from_this(), change](platform::PathHold& file) {
    self->storeChangeFileFree(change, std::move(file));
  });
}

// The change has its file, and is made in the order's own loop, once no other change is being
// started or made: the recorder is given the changes one at a time, and no thread waits for
// another's. A file free as the change is started is so made before the loop takes the next step.
void tvxPGAppStatistics::storeChangeFileFree(const StoreChange& change, platform::PathHold file) {
  {
    std::lock_guard lock(storeMutex_);
    changesReady_.push_back({change, {}, std::move(file)});
  }
  serveStoreOrder();
}

// Overtaken by a later change that the recorder took, the change checks its path alone and names
// no store; else it names its file the store, and is answered with the recorder's code. Either
// way the steps behind it go on once it has been answered.
void tvxPGAppStatistics::makeStoreChange(const StoreChange& change) {
  bool overtaken = false;
  {
    std::lock_guard lock(storeMutex_);
    overtaken = change.number < latestMade_;
  }
  struct Made {
    tvxPGAppStatistics& statistics;
    std::uint64_t number;
    ~Made() {
      std::lock_guard lock(statistics.storeMutex_);
      statistics.changesWaiting_.erase(number);
      --statistics.changesUnderWay_;
    }
  } const made{*this, change.number};
  const std::optional<int> code =
      !platform::holdsFileOrNothing(change.path) ? std::nullopt
      : overtaken                                ? std::optional<int>(0)
                  : std::optional<int>(appStatistics_.initAppStats(change.path));
  if (code == 0 && !overtaken) {
    std::lock_guard lock(storeMutex_);
    latestMade_ = change.number;
  }
  if (!code) return sendFailureText(delegate_, kParametersIncorrect, change.command->callbackId);
  sendCode(*code, change.command);
}

tvxPGAppStatistics::StoreTurn::~StoreTurn() {
  try {
    end();
  } catch (...) {
    // The steps behind it wait for the next step to be sent or to end.
  }
}

void tvxPGAppStatistics::StoreTurn::begin() {
  if (std::exchange(begun_, true)) return;
  holdsChange_ = statistics_->operationBegins();
}

void tvxPGAppStatistics::StoreTurn::end() {
  begin();
  if (std::exchange(ended_, true) || !holdsChange_) return;
  statistics_->operationEnds();
}

// Whether a change sent after the operation waits until it has been answered. The recorder takes
// its store as the call comes, at no moment the service can see: a change sent while the
// operation waited is made only once the call has returned. One sent after the call lets it be.
bool tvxPGAppStatistics::operationBegins() {
  std::lock_guard lock(storeMutex_);
  --operationsNotBegun_;
  if (changesQueued_ == 0) return false;
  ++operationsBeforeAChange_;
  return true;
}

void tvxPGAppStatistics::operationEnds() {
  {
    std::lock_guard lock(storeMutex_);
    --operationsBeforeAChange_;
  }
  serveStoreOrder();
}

void tvxPGAppStatistics::getOptions(const host::Command& command) {
  host::Dictionary options{
      {"fileSizeThreshold", appStatistics_.fileSizeThreshold()},
      {"ramSizeThreshold", appStatistics_.ramSizeThreshold()},
      {"fileSize", appStatistics_.fileSize()},
      {"ramSize", appStatistics_.ramSize()},
  };
  if (auto path = appStatistics_.filePath()) options.emplace("filePath", std::move(*path));
  if (auto deviceID = appStatistics_.deviceID()) options.emplace("deviceId", std::move(*deviceID));
  delegate_.success(std::move(options), command->callbackId);
}

// A target that leaves Documents, names something other than a file or is the store itself fails
// as the parameters do, answered from a background block. The export is one of the target's
// writers: it takes its place in the target's order as it arrives, and is served from the store's
// order, since it reads the store. The kit exports at once, at a private name; in the target's
// turn that is moved over the target and only then is the export answered. A failure deletes it
// and is answered at once.
void tvxPGAppStatistics::exportStatistics(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  const host::Value* format = argument ? presentEntry(*argument, "format") : nullptr;
  const std::string* filePath = argument ? stringEntry(*argument, "filePath") : nullptr;
  const std::optional<std::string> absolute =
      filePath ? services_.imageArray().absoluteImagePathFromRelative(*filePath) : std::nullopt;
  std::shared_ptr<platform::PathPlace> place;
  if (format && absolute) {
    place = std::make_shared<platform::PathPlace>(tvxHelperMethods::takePathPlace(
        services_, *absolute, failureOf(command, "qamAppStatsExport")));
  }
  sendInStoreOrder({std::nullopt, [this, command, place](const Turn& turn) {
                      exportWhenServed(command, place, turn);
                    }});
}

void tvxPGAppStatistics::exportWhenServed(const host::Command& command,
                                          const std::shared_ptr<platform::PathPlace>& place,
                                          const Turn& turn) {
  tvxHelperMethods::runInBackground(
      services_,
      [self = shared_from_this(), command, place, turn] {
        if (!place)
          return sendFailureText(self->delegate_, kParametersIncorrect, command->callbackId);
        const host::Value& format = *presentEntry(*firstDictionary(*command), "format");
        const int exportFormat =
            format.isString() && *format.asString() == "SQL" ? kit::kExportSql : kit::kExportRows;
        self->exportAtPrivateName(command, exportFormat, *place, turn);
      },
      failureOf(command, "qamAppStatsExport"));
}

void tvxPGAppStatistics::exportAtPrivateName(const host::Command& command, int exportFormat,
                                             platform::PathPlace& place, const Turn& turn) {
  const std::string target = place.path();
  if (!platform::holdsFileOrNothing(target) || isStore(target))
    return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  auto file = std::make_shared<platform::PrivateFile>(services_.writersFolder(), target);
  // With no private name to export at, the kit is handed no path: the export fails as a write.
  if (file->path().empty()) {
    sendCode(kit::kFileWriteFailedCode, command);
    place = {};
    return turn->end();
  }
  turn->begin();
  const int code = appStatistics_.exportWithFormat(file->path(), exportFormat);
  if (code != 0) {
    file->discard();
    sendCode(code, command);
    place = {};
    return turn->end();
  }
  place.finish([self = shared_from_this(), command, file, turn](platform::PathHold&) {
    const bool lost = file->written() && !file->moveIn();
    self->sendCode(lost ? kit::kFileWriteFailedCode : 0, command);
    turn->end();
  });
}

// The same file however named, or the store's own path when nothing is there yet.
bool tvxPGAppStatistics::isStore(const std::string& absolutePath) {
  const std::optional<std::string> store = appStatistics_.filePath();
  return store && platform::samePlace(*store, absolutePath);
}

void tvxPGAppStatistics::beginSession(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  sendCode(appStatistics_.beginSession(services_.platform().uuids().make(),
                                       textEntry(*argument, "category")),
           command);
}

void tvxPGAppStatistics::logSessionEvent(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  kit::tvxQAMAppStatsSessionEvent event;
  event.type = textEntry(*argument, "type");
  event.response = textEntry(*argument, "response");
  sendCode(appStatistics_.logSessionEvent(event), command);
}

void tvxPGAppStatistics::endSession(const host::Command& command) {
  const host::Dictionary* argument = firstDictionary(*command);
  if (!argument) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  const host::Value* success = presentEntry(*argument, "success");
  sendCode(appStatistics_.endSession(success && platform::boolValue(*success),
                                     textEntry(*argument, "description")),
           command);
}

void tvxPGAppStatistics::addListener(ListenerSlot<std::string>& slot,
                                     const host::Command& command) {
  if (command->callbackId) {
    slot.set(*command->callbackId);
  } else {
    slot.clear();
  }
  appStatistics_.setDelegate(weak_from_this());
  delegate_.success(eventRegistered(), command->callbackId);
}

void tvxPGAppStatistics::removeListener(ListenerSlot<std::string>& slot,
                                        const host::Command& command) {
  slot.clear();
  delegate_.success(eventUnregistered(), command->callbackId);
}

void tvxPGAppStatistics::addExportListener(const host::Command& command) {
  addListener(exportCallbackId_, command);
}
void tvxPGAppStatistics::addWriteToFileListener(const host::Command& command) {
  addListener(writeToFileCallbackId_, command);
}
void tvxPGAppStatistics::addThresholdListener(const host::Command& command) {
  addListener(thresholdCallbackId_, command);
}
void tvxPGAppStatistics::removeExportListener(const host::Command& command) {
  removeListener(exportCallbackId_, command);
}
void tvxPGAppStatistics::removeWriteToFileListener(const host::Command& command) {
  removeListener(writeToFileCallbackId_, command);
}
void tvxPGAppStatistics::removeThresholdListener(const host::Command& command) {
  removeListener(thresholdCallbackId_, command);
}

// Sent to the listener of the moment it goes out, and sent without one too: it reaches no page
// callback then. The global queue runs blocks side by side, so one block at a time sends the
// queued events, lest "complete" overtake "writing".
void tvxPGAppStatistics::sendProgress(const ListenerSlot<std::string>& slot, bool writing,
                                      int status, int progress, int errorCode) {
  {
    std::lock_guard lock(progressMutex_);
    progressQueue_.push_back({&slot, writing, status, progress, errorCode});
    if (sendingProgress_) return;
    sendingProgress_ = true;
  }
  startSendingProgress();
}

void tvxPGAppStatistics::startSendingProgress() {
  tvxHelperMethods::runInBackground(
      services_, [self = shared_from_this()] { self->sendQueuedProgress(); },
      [self = shared_from_this()](const std::string& reason) {
        self->services_.logging().logLazily(
            [&] { return "App statistics progress ended by an exception: " + reason; });
      });
}

// An event whose sending throws is lost, but not the events behind it: another block takes them,
// or else the next event starts one.
void tvxPGAppStatistics::sendQueuedProgress() {
  try {
    sendEachQueuedProgress();
  } catch (...) {
    bool more = false;
    {
      std::lock_guard lock(progressMutex_);
      more = !progressQueue_.empty();
      sendingProgress_ = more;
    }
    if (more) startSendingProgress();
    throw;
  }
}

void tvxPGAppStatistics::sendEachQueuedProgress() {
  for (;;) {
    Progress next;
    {
      std::lock_guard lock(progressMutex_);
      if (progressQueue_.empty()) {
        sendingProgress_ = false;
        return;
      }
      next = progressQueue_.front();
      progressQueue_.pop_front();
    }
    host::Dictionary event = eventRaised({
        {"error", tvxError2Dictionary::getDictionaryFromErrorCode(services_.environment().errors(),
                                                                  next.errorCode)},
        {"status", next.writing ? writeStatusName(next.status) : exportStatusName(next.status)},
        {"percentComplete", next.progress},
    });
    const std::optional<std::string> listener = next.slot->get();
    if (next.errorCode == 0) {
      delegate_.success(std::move(event), listener);
    } else {
      delegate_.failure(std::move(event), listener);
    }
  }
}

void tvxPGAppStatistics::writeFileStatusEvent(int status, int progress, int errorCode,
                                              const std::string&) {
  sendProgress(writeToFileCallbackId_, true, status, progress, errorCode);
}

void tvxPGAppStatistics::exportStatusEvent(int status, int progress, int errorCode,
                                           const std::string&) {
  sendProgress(exportCallbackId_, false, status, progress, errorCode);
}

// Told from inside the recorder's own operations: a delivery that throws is logged and goes no
// further, so that the operation goes on and is answered by what it did.
void tvxPGAppStatistics::sizeThresholdReached(int thresholdType, std::int64_t size) {
  const std::optional<std::string> listener = thresholdCallbackId_.get();
  if (!listener) return;
  try {
    delegate_.success(
        eventRaised({{"size", size},
                     {"status", thresholdType == kit::kThresholdRam ? "THRESH_TYPE_RAM"
                                                                    : "THRESH_TYPE_FILE"}}),
        listener);
  } catch (...) {
    try {
      const std::string reason = textOfExceptionInFlight();
      services_.logging().logLazily(
          [&] { return "App statistics threshold event ended by an exception: " + reason; });
    } catch (...) {
      // Not even the line could be written; the operation goes on all the same.
    }
  }
}

}  // namespace webshell::bridge
