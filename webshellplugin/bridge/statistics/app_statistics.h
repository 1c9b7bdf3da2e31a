// The app statistics family: the kit's one usage-statistics recorder, its store file, device ID
// and thresholds, recording, sessions, writing, purging and exporting, and three listeners:
// write progress, export progress and thresholds. Writes, purges and exports run on the global
// queue, where their progress events are sent too; thresholds answer on the recorder's thread.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "webshellplugin/bridge/action_target.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/bridge/listener_slot.h"
#include "webshellplugin/kit/app_statistics.h"

namespace webshell::bridge {

class Services;

class tvxPGAppStatistics : public ActionTarget,
                           public kit::tvxQAMAppStatisticsDelegate,
                           public std::enable_shared_from_this<tvxPGAppStatistics> {
 public:
  explicit tvxPGAppStatistics(Services& services);

  void setDelegate(tvxPluginProtocol* delegate) override { delegate_.set(delegate); }
  bool perform(std::string_view method, const host::Command& command) override;

  void startRecord(const host::Command& command);
  void stopRecord(const host::Command& command);
  void writeToFile(const host::Command& command);
  void setOptions(const host::Command& command);
  void getOptions(const host::Command& command);
  void purge(const host::Command& command);
  void isRecording(const host::Command& command);
  void exportStatistics(const host::Command& command);
  void addExportListener(const host::Command& command);
  void addWriteToFileListener(const host::Command& command);
  void addThresholdListener(const host::Command& command);
  void removeExportListener(const host::Command& command);
  void removeWriteToFileListener(const host::Command& command);
  void removeThresholdListener(const host::Command& command);
  void beginSession(const host::Command& command);
  void logSessionEvent(const host::Command& command);
  void endSession(const host::Command& command);

  void writeFileStatusEvent(int status, int progress, int errorCode,
                            const std::string& message) override;
  void exportStatusEvent(int status, int progress, int errorCode,
                         const std::string& message) override;
  void sizeThresholdReached(int thresholdType, std::int64_t size) override;

 private:
  void sendCode(int code, const host::Command& command);
  BlockFailure failureOf(const host::Command& command, std::string_view action);
  bool isStore(const std::string& absolutePath);
  void changeStoreFile(const host::Command& command, std::string_view action,
                       int (kit::tvxQAMAppStatistics::*operation)());
  // An operation's turn in the store's order: it begins as the operation calls the recorder and
  // ends once the operation has been answered, or when the operation goes unrun.
  class StoreTurn {
   public:
    explicit StoreTurn(std::shared_ptr<tvxPGAppStatistics> statistics)
        : statistics_(std::move(statistics)) {}
    ~StoreTurn();
    StoreTurn(const StoreTurn&) = delete;
    StoreTurn& operator=(const StoreTurn&) = delete;
    void begin();
    void end();

   private:
    std::shared_ptr<tvxPGAppStatistics> statistics_;
    bool begun_ = false, ended_ = false, holdsChange_ = false;
  };
  using Turn = std::shared_ptr<StoreTurn>;
  void whenStoreFree(const host::Command& command, std::string_view action,
                     int (kit::tvxQAMAppStatistics::*operation)(), const Turn& turn);
  void exportWhenServed(const host::Command& command,
                        const std::shared_ptr<platform::PathPlace>& place, const Turn& turn);
  void exportAtPrivateName(const host::Command& command, int exportFormat,
                           platform::PathPlace& place, const Turn& turn);
  struct StoreChange {
    host::Command command;
    std::string path;
    std::uint64_t number = 0;
    std::shared_ptr<platform::PathPlace> place;  // in the file it names, taken as it arrived
  };
  // A store change, or else a write, purge or export, which `operation` starts. A change whose
  // file has come free holds it in `file` until it has been made and answered.
  struct StoreStep {
    std::optional<StoreChange> change;
    std::function<void(Turn)> operation;
    platform::PathHold file;
  };
  void sendInStoreOrder(StoreStep step);
  void serveStoreOrder();
  bool takeNextStoreStep(StoreStep& step);
  void startStoreChange(const StoreChange& change);
  void storeChangeFileFree(const StoreChange& change, platform::PathHold file);
  void makeStoreChange(const StoreChange& change);
  bool aChangeWaits() const;
  bool operationBegins();
  void operationEnds();
  void addListener(ListenerSlot<std::string>& slot, const host::Command& command);
  void removeListener(ListenerSlot<std::string>& slot, const host::Command& command);
  struct Progress {
    const ListenerSlot<std::string>* slot;
    bool writing;
    int status, progress, errorCode;
  };
  void sendProgress(const ListenerSlot<std::string>& slot, bool writing, int status, int progress,
                    int errorCode);
  void startSendingProgress();
  void sendQueuedProgress();
  void sendEachQueuedProgress();

  Services& services_;
  kit::tvxQAMAppStatistics& appStatistics_;
  DelegateRef delegate_;
  ListenerSlot<std::string> thresholdCallbackId_;
  ListenerSlot<std::string> exportCallbackId_;
  ListenerSlot<std::string> writeToFileCallbackId_;
  // The store's steps in the page's order (see `sendInStoreOrder`).
  std::mutex storeMutex_;
  std::deque<StoreStep> storeOrder_;
  // Changes that have their files, made one at a time before any step of the order starts.
  std::deque<StoreStep> changesReady_;
  // Operations started and not yet calling the recorder, and operations that called it with a
  // change sent behind them and have not yet been answered: a change waits for both.
  int operationsNotBegun_ = 0, operationsBeforeAChange_ = 0, changesQueued_ = 0;
  // Changes being started or made, while which no other step starts; a thread taking the steps
  // that may start.
  int changesUnderWay_ = 0;
  bool serving_ = false;
  // Changes are numbered as they are sent. The changes started and not yet served wait for their
  // files; one that the recorder took, by answering 0, overtakes those sent before it, which then
  // name no store. The operations sent after a waiting change that is not overtaken wait for it.
  std::set<std::uint64_t> changesWaiting_;
  std::uint64_t changesSent_ = 0, latestMade_ = 0;
  // Progress goes out on the global queue in the order the recorder reported it: one background
  // block at a time sends what is queued.
  std::mutex progressMutex_;
  std::deque<Progress> progressQueue_;
  bool sendingProgress_ = false;
};

}  // namespace webshell::bridge
