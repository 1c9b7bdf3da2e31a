#include "webshellplugin/bridge/statistics/app_statistics.h"

#include <algorithm>

#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/argument_reader.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/logging.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/coercions.h"
#include "webshellplugin/platform/files.h"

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

// The same file however named, or the same path when nothing is there yet.
bool samePlace(const std::string& path, const std::string& other) {
  return path == other || platform::sameFile(path, other);
}

}  // namespace

// Takes an export off the list once the recorder's export has returned or thrown.
struct tvxPGAppStatistics::ExportUnderWay {
  tvxPGAppStatistics& statistics;
  const std::string& target;
  ~ExportUnderWay() { statistics.endExport(target); }
};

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
  tvxHelperMethods::runInBackground(
      services_.platform(),
      [self = shared_from_this(), command] {
        self->sendCode(self->appStatistics_.writeToFile(), command);
      },
      failureAnswer(services_.logging(), delegate_, "qamAppStatsWriteToFile", kParametersIncorrect,
                    command->callbackId));
}

void tvxPGAppStatistics::purge(const host::Command& command) {
  tvxHelperMethods::runInBackground(
      services_.platform(),
      [self = shared_from_this(), command] {
        self->sendCode(self->appStatistics_.purge(), command);
      },
      failureAnswer(services_.logging(), delegate_, "qamAppStatsPurge", kParametersIncorrect,
                    command->callbackId));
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
  std::optional<int> code;
  {
    // A new store waits for the exports under way onto its file, which were checked against the
    // old store; the kit's answer then follows, as ever.
    std::unique_lock store(storeMutex_);
    if (absolute) exportEnded_.wait(store, [&] { return !isExportTarget(*absolute); });
    if (absolute && platform::holdsFileOrNothing(*absolute))
      code = appStatistics_.initAppStats(*absolute);
  }
  if (!code) return sendFailureText(delegate_, kParametersIncorrect, command->callbackId);
  sendCode(*code, command);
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

// Checks included, the whole export runs in the background. A target that leaves Documents,
// names something other than a file or is the store itself fails as the parameters do: the export
// reads the store as it writes the target. The target stays no store until the recorder's export
// returns, and the export is answered only then.
void tvxPGAppStatistics::exportStatistics(const host::Command& command) {
  tvxHelperMethods::runInBackground(
      services_.platform(),
      [self = shared_from_this(), command] {
        const host::Dictionary* argument = firstDictionary(*command);
        const host::Value* format = argument ? presentEntry(*argument, "format") : nullptr;
        const std::string* filePath = argument ? stringEntry(*argument, "filePath") : nullptr;
        const std::optional<std::string> absolute =
            filePath ? self->services_.imageArray().absoluteImagePathFromRelative(*filePath)
                     : std::nullopt;
        if (!format || !absolute)
          return sendFailureText(self->delegate_, kParametersIncorrect, command->callbackId);
        const bool sql = format->isString() && *format->asString() == "SQL";
        if (!self->beginExport(*absolute))
          return sendFailureText(self->delegate_, kParametersIncorrect, command->callbackId);
        int code;
        {
          const ExportUnderWay underWay{*self, *absolute};
          // After an image write into the same path, which may yet put its old file back.
          const platform::PathTurn turn(*absolute);
          code = self->appStatistics_.exportWithFormat(*absolute,
                                                       sql ? kit::kExportSql : kit::kExportRows);
        }
        self->sendCode(code, command);
      },
      failureAnswer(services_.logging(), delegate_, "qamAppStatsExport", kParametersIncorrect,
                    command->callbackId));
}

// The same file however named, or the store's own path when nothing is there yet.
bool tvxPGAppStatistics::isStore(const std::string& absolutePath) {
  const std::optional<std::string> store = appStatistics_.filePath();
  return store && samePlace(*store, absolutePath);
}

// Lists an export onto `target` unless the target may not take one.
bool tvxPGAppStatistics::beginExport(const std::string& target) {
  std::lock_guard store(storeMutex_);
  if (!platform::holdsFileOrNothing(target) || isStore(target)) return false;
  exportTargets_.push_back(target);
  return true;
}

void tvxPGAppStatistics::endExport(const std::string& target) {
  {
    std::lock_guard store(storeMutex_);
    exportTargets_.erase(std::find(exportTargets_.begin(), exportTargets_.end(), target));
  }
  exportEnded_.notify_all();
}

bool tvxPGAppStatistics::isExportTarget(const std::string& absolutePath) {
  return std::any_of(exportTargets_.begin(), exportTargets_.end(),
                     [&](const std::string& target) { return samePlace(target, absolutePath); });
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
      services_.platform(), [self = shared_from_this()] { self->sendQueuedProgress(); },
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
