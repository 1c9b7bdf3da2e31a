// App statistics calls that overlap: an export under way while the page names a new store, an
// export racing a write and a purge, threshold deliveries that wait for the main thread or throw,
// and progress events queued behind one whose delivery throws. Run under the thread sanitizer.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <latch>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "test_conditions.h"
#include "test_host.h"
#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/statistics/app_statistics.h"
#include "webshellplugin/platform/path_holds.h"

namespace webshell::testing {
namespace {

constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";
constexpr const char* kHeader = "sequence,device,kind,session,first,second\n";
constexpr const char* kOtherRows = "1,other,SessionEvent,,kept,apart\n";

std::string contentOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void overwrite(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Names the store and gives it the rows of one session.
void fillStore(TestHost& host, const std::string& relative) {
  ASSERT_TRUE(
      host.answer("qamAppStatsSetOptions", R"([{"filePath": ")" + relative + R"("}])").ok());
  ASSERT_TRUE(host.answer("qamAppStatsStartRecord").ok());
  ASSERT_TRUE(host.answer("qamAppStatsBeginSession", R"([{"category": "c"}])").ok());
  ASSERT_TRUE(host.answer("qamAppStatsLogSessionEvent", R"([{"type": "t"}])").ok());
  ASSERT_TRUE(host.answer("qamAppStatsEndSession", R"([{"success": true}])").ok());
  ASSERT_TRUE(host.answer("qamAppStatsWriteToFile").ok());
}

// A recorder whose next call of a kind, once told to, holds inside the recorder until the test
// lets it go: an export at its first report, with the store file taken, as a long export would
// be; a store change, a write or a purge before it begins. A store change that named the store
// while a call was held is noted.
class RecorderThatHoldsExports : public standin::AppStatistics {
 public:
  RecorderThatHoldsExports() : relay_(std::make_shared<Relay>(*this)) {}

  enum class Call { None, Export, Init, Write, Purge };
  void holdNext(Call call) {
    std::lock_guard lock(mutex_);
    holdNext_ = call;
    released_ = namedWhileHeld_ = false;
  }
  void holdNextExport() { holdNext(Call::Export); }
  bool waitUntilHeld() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kGiveUp, [&] { return held_; });
  }
  bool held() {
    std::lock_guard lock(mutex_);
    return held_;
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  bool namedWhileHeld() {
    std::lock_guard lock(mutex_);
    return namedWhileHeld_;
  }

  void setDelegate(std::weak_ptr<kit::tvxQAMAppStatisticsDelegate> delegate) override {
    relay_->set(std::move(delegate));
    standin::AppStatistics::setDelegate(relay_);
  }
  int initAppStats(const std::string& absolutePath) override {
    {
      std::lock_guard lock(mutex_);
      namedWhileHeld_ = namedWhileHeld_ || held_;
    }
    hold(Call::Init);
    return standin::AppStatistics::initAppStats(absolutePath);
  }
  int writeToFile() override {
    hold(Call::Write);
    return standin::AppStatistics::writeToFile();
  }
  int purge() override {
    hold(Call::Purge);
    return standin::AppStatistics::purge();
  }

 private:
  // Passes the recorder's reports on to the service, holding the export at its first.
  class Relay : public kit::tvxQAMAppStatisticsDelegate {
   public:
    explicit Relay(RecorderThatHoldsExports& recorder) : recorder_(recorder) {}
    void set(std::weak_ptr<kit::tvxQAMAppStatisticsDelegate> service) {
      std::lock_guard lock(mutex_);
      service_ = std::move(service);
    }
    void writeFileStatusEvent(int status, int progress, int errorCode,
                              const std::string& message) override {
      if (auto service = get()) service->writeFileStatusEvent(status, progress, errorCode, message);
    }
    void exportStatusEvent(int status, int progress, int errorCode,
                           const std::string& message) override {
      if (status == kit::kStatisticsInProgress && progress == 0) recorder_.hold(Call::Export);
      if (auto service = get()) service->exportStatusEvent(status, progress, errorCode, message);
    }
    void sizeThresholdReached(int thresholdType, std::int64_t size) override {
      if (auto service = get()) service->sizeThresholdReached(thresholdType, size);
    }

   private:
    std::shared_ptr<kit::tvxQAMAppStatisticsDelegate> get() {
      std::lock_guard lock(mutex_);
      return service_.lock();
    }
    RecorderThatHoldsExports& recorder_;
    std::mutex mutex_;
    std::weak_ptr<kit::tvxQAMAppStatisticsDelegate> service_;
  };

  void hold(Call call) {
    std::unique_lock lock(mutex_);
    if (holdNext_ != call) return;
    holdNext_ = Call::None;
    held_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, kGiveUp, [&] { return released_; });
    held_ = false;
  }

  static constexpr auto kGiveUp = std::chrono::seconds(10);
  std::shared_ptr<Relay> relay_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Call holdNext_ = Call::None;
  bool held_ = false, released_ = false, namedWhileHeld_ = false;
};

class KitWithOwnRecorder : public standin::Environment {
 public:
  ~KitWithOwnRecorder() override { stopThreads(); }
  kit::tvxQAMAppStatistics& appStatisticsInstance() override { return recorder; }
  RecorderThatHoldsExports recorder;
};

// The store ra with its rows and rb with rows of its own, and an export of ra onto rb held.
struct HeldExport {
  void begin() {
    fillStore(host, "ra.csv");
    rows = contentOf(ra);
    ASSERT_FALSE(rows.empty());
    overwrite(rb, kOtherRows);
    ASSERT_TRUE(host.answer("qamAppStatsAddAppStatsExportListener", "[]", "X").ok());
    recorder.holdNextExport();
    ASSERT_TRUE(
        host.call("qamAppStatsExport", R"([{"format": "CSV", "filePath": "rb.csv"}])", "E"));
    ASSERT_TRUE(recorder.waitUntilHeld());
  }
  void expectExported() {
    const std::vector<Answer> exported = host.answersFor("E");
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_EQ(exported[0].message,
              host::Value(
                  bridge::tvxError2Dictionary::getDictionaryFromErrorCode(host.kit().errors(), 0)));
    EXPECT_EQ(contentOf(rb), kHeader + rows);
    EXPECT_EQ(contentOf(ra), rows);
  }

  std::unique_ptr<KitWithOwnRecorder> ownKit = std::make_unique<KitWithOwnRecorder>();
  RecorderThatHoldsExports& recorder = ownKit->recorder;
  TestHost host{std::move(ownKit)};
  const std::string ra = host.documents() + "/ra.csv", rb = host.documents() + "/rb.csv";
  std::string rows;
};

// Naming the held export's target waits for the export, as work queued for the file: the call
// returns unanswered, and once the export is let go the store's file is the export's, whole, and
// a write adds to it.
TEST(StatisticsRaces, AStoreNamedWhileAnExportRunsWaitsForIt) {
  HeldExport held;
  ASSERT_NO_FATAL_FAILURE(held.begin());
  TestHost& host = held.host;
  ASSERT_TRUE(
      host.call("qamAppStatsSetOptions", R"([{"deviceId": "d", "filePath": "rb.csv"}])", "S"));
  EXPECT_TRUE(host.answersFor("S").empty());
  EXPECT_TRUE(held.recorder.held());
  held.recorder.release();
  host.settle();
  EXPECT_FALSE(held.recorder.namedWhileHeld());
  held.expectExported();
  const std::vector<Answer> stored = host.answersFor("S");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(stored[0].ok());
  EXPECT_EQ(host.answer("qamAppStatsGetOptions").at("filePath"), host::Value(held.rb));
  ASSERT_TRUE(host.answer("qamAppStatsLogSessionEvent", R"([{"type": "after"}])").ok());
  ASSERT_TRUE(host.answer("qamAppStatsWriteToFile").ok());
  const std::string store = contentOf(held.rb);
  EXPECT_EQ(store.rfind(kHeader + held.rows, 0), 0u);
  EXPECT_NE(store.find(",d,SessionEvent,,after,", held.rows.size()), std::string::npos);
}

// Naming another file is no concern of the export's: it is answered while the export is held.
TEST(StatisticsRaces, AStoreNamedWhileAnExportOfAnotherFileRunsAnswersAtOnce) {
  HeldExport held;
  ASSERT_NO_FATAL_FAILURE(held.begin());
  TestHost& host = held.host;
  ASSERT_TRUE(host.call("qamAppStatsSetOptions", R"([{"filePath": "rc.csv"}])", "S"));
  const bool answeredWhileHeld = held.recorder.held() && host.answersFor("S").size() == 1;
  held.recorder.release();
  host.settle();
  EXPECT_TRUE(answeredWhileHeld);
  ASSERT_EQ(host.answersFor("S").size(), 1u);
  EXPECT_TRUE(host.answersFor("S")[0].ok());
  held.expectExported();
  EXPECT_EQ(host.answer("qamAppStatsGetOptions").at("filePath"),
            host::Value(host.documents() + "/rc.csv"));
}

// Hands the threshold event to the main queue and waits there until the main thread has run it,
// as a host that answers the page on its main thread may; it gives up after a while. Every other
// answer goes through to the dispatcher.
class DeliveryThatWaitsForTheMainThread : public bridge::tvxPluginProtocol {
 public:
  DeliveryThatWaitsForTheMainThread(TestHost& host, std::string thresholdListener)
      : host_(host), thresholdListener_(std::move(thresholdListener)) {}
  void sendSuccessCallBack(host::Value value, const bridge::CallbackId& callbackId) override {
    if (callbackId == thresholdListener_) waitForTheMainThread();
    host_.plugin().sendSuccessCallBack(std::move(value), callbackId);
  }
  void sendFailureCallBack(host::Value value, const bridge::CallbackId& callbackId) override {
    host_.plugin().sendFailureCallBack(std::move(value), callbackId);
  }
  bool waitUntilWaiting() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kGiveUp, [&] { return waiting_; });
  }
  // Whether the delivery still waits: neither run by the main thread nor given up.
  bool stillWaiting() {
    std::lock_guard lock(mutex_);
    return waiting_;
  }
  bool gaveUp() {
    std::lock_guard lock(mutex_);
    return gaveUp_;
  }

 private:
  void waitForTheMainThread() {
    host_.platform().main().async([this] {
      std::lock_guard lock(mutex_);
      ran_ = true;
      changed_.notify_all();
    });
    std::unique_lock lock(mutex_);
    waiting_ = true;
    changed_.notify_all();
    gaveUp_ = !changed_.wait_for(lock, kGiveUp, [&] { return ran_; });
    waiting_ = false;
  }

  static constexpr auto kGiveUp = std::chrono::seconds(10);
  TestHost& host_;
  const std::string thresholdListener_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool waiting_ = false, ran_ = false, gaveUp_ = false;
};

// While the file threshold's delivery waits for the main thread, the main thread names a store and
// a purge takes the store file: neither waits for the delivery.
TEST(StatisticsRaces, AThresholdDeliveryThatWaitsForTheMainThreadHoldsUpNoStoreCall) {
  TestHost host;
  fillStore(host, "s.csv");
  ASSERT_TRUE(host.answer("qamAppStatsAddAppThresholdListener", "[]", "T").ok());
  ASSERT_TRUE(host.answer("qamAppStatsSetOptions", R"([{"fileSizeThreshold": 1}])").ok());
  ASSERT_TRUE(host.answer("qamAppStatsLogSessionEvent", R"([{"type": "t"}])").ok());
  DeliveryThatWaitsForTheMainThread waits(host, "T");
  standin::WorkerThreads& workers = host.platform().global().workers();
  workers.setStepped(true);
  ASSERT_TRUE(host.call("qamAppStatsWriteToFile", "[]", "W"));
  host.services().appStatistics().setDelegate(&waits);
  workers.setStepped(false);
  ASSERT_TRUE(waits.waitUntilWaiting());
  ASSERT_TRUE(host.call("qamAppStatsSetOptions", R"([{"filePath": "t.csv"}])", "S"));
  const bool namedWhileWaiting = waits.stillWaiting() && host.answersFor("S").size() == 1;
  ASSERT_TRUE(host.call("qamAppStatsPurge", "[]", "P"));
  ASSERT_TRUE(host.delegate().waitFor("P", 1));
  const bool purgedWhileWaiting = waits.stillWaiting();
  host.platform().main().pump();
  host.settle();
  EXPECT_TRUE(namedWhileWaiting);
  EXPECT_TRUE(purgedWhileWaiting);
  EXPECT_FALSE(waits.gaveUp());
  for (const char* call : {"S", "P", "W"}) {
    ASSERT_EQ(host.answersFor(call).size(), 1u) << call;
    EXPECT_TRUE(host.answersFor(call)[0].ok()) << call;
  }
  EXPECT_EQ(host.answersFor("T").size(), 2u);
}

// Each round an export of a store of many rows starts at the same moment as a write of more rows
// and a purge: the export holds the store as one of them left it, in whole rows, never as one of
// them had it half done.
TEST(StatisticsRaces, AnExportRacingAWriteAndAPurgeHoldsTheStoreAsOneOfThemLeftIt) {
  TestHost host;
  ASSERT_TRUE(
      host.answer("qamAppStatsSetOptions", R"([{"filePath": "s.csv", "deviceId": "dev"}])").ok());
  ASSERT_TRUE(host.answer("qamAppStatsStartRecord").ok());
  kit::tvxQAMAppStatistics& recorder = host.kit().appStatisticsInstance();
  const std::string target = host.documents() + "/e.csv";
  // A quarter or so of the rounds found an export half done while it did not take the store file.
  constexpr int kExportRounds = kUnderSanitizer ? 30 : 100;
  constexpr int kRowsPerWrite = 5000;
  kit::tvxQAMAppStatsSessionEvent event;
  event.type = "tap";
  event.response = "r";
  std::int64_t next = 1;
  const auto logRows = [&] {
    std::string rows;
    for (int i = 0; i < kRowsPerWrite; ++i, ++next) {
      EXPECT_EQ(recorder.logSessionEvent(event), 0);
      rows += std::to_string(next) + ",dev,SessionEvent,,tap,r\n";
    }
    return rows;
  };
  int round = 0, halfDone = 0;
  std::string firstHalfDone;
  for (; round < kExportRounds; ++round) {
    ASSERT_EQ(recorder.purge(), 0);
    const std::string stored = logRows();
    ASSERT_EQ(recorder.writeToFile(), 0);
    const std::string added = logRows();
    std::latch all(3);
    int wrote = -1, purged = -1;
    std::thread writer([&] {
      all.arrive_and_wait();
      wrote = recorder.writeToFile();
    });
    std::thread purger([&] {
      all.arrive_and_wait();
      purged = recorder.purge();
    });
    all.arrive_and_wait();
    const int exported = recorder.exportWithFormat(target, kit::kExportRows);
    writer.join();
    purger.join();
    ASSERT_TRUE(wrote == 0 && purged == 0 && exported == 0) << round;
    const std::string rows = contentOf(target);
    if (rows != kHeader && rows != kHeader + stored && rows != kHeader + stored + added &&
        halfDone++ == 0) {
      firstHalfDone = "round " + std::to_string(round) + ": " + std::to_string(rows.size()) +
                      " bytes, ending \"" +
                      rows.substr(rows.size() - std::min<std::size_t>(rows.size(), 40)) + "\"";
    }
  }
  std::printf("%d rounds of an export racing a write and a purge\n", round);
  EXPECT_EQ(halfDone, 0) << firstHalfDone;
}

// The page names rb, which holds rows of its own, the store, and exports the store onto rb: with
// the store change answered first, or held inside the recorder while the export is sent. Either
// way the export comes after the change and is refused, and rb keeps its rows. (The export first is
// `AStoreNamedWhileAnExportRunsWaitsForIt`.)
TEST(StatisticsRaces, AnExportOntoAStoreNamedBeforeItIsRefusedAndLosesNoRows) {
  for (const bool heldInTheRecorder : {false, true}) {
    SCOPED_TRACE(heldInTheRecorder ? "the store change held" : "the store change answered");
    HeldExport held;
    TestHost& host = held.host;
    fillStore(host, "ra.csv");
    overwrite(held.rb, kOtherRows);
    std::thread page;
    if (heldInTheRecorder) {
      held.recorder.holdNext(RecorderThatHoldsExports::Call::Init);
      // On a thread of its own as the main thread, since the change is made inline there.
      page = std::thread(
          [&] { host.call("qamAppStatsSetOptions", R"([{"filePath": "rb.csv"}])", "S"); });
      ASSERT_TRUE(held.recorder.waitUntilHeld());
    } else {
      ASSERT_TRUE(host.answer("qamAppStatsSetOptions", R"([{"filePath": "rb.csv"}])", "S").ok());
    }
    host.call("qamAppStatsExport", R"([{"format": "CSV", "filePath": "rb.csv"}])", "E");
    if (heldInTheRecorder) {
      // The export waits for the change before it, with nothing left to run meanwhile.
      host.settle();
      EXPECT_TRUE(host.answersFor("E").empty());
      EXPECT_TRUE(held.recorder.held());
      held.recorder.release();
      page.join();
    }
    host.settle();
    ASSERT_EQ(host.answersFor("S").size(), 1u);
    EXPECT_TRUE(host.answersFor("S")[0].ok());
    ASSERT_EQ(host.answersFor("E").size(), 1u);
    EXPECT_EQ(host.answersFor("E")[0].message, host::Value(kParametersIncorrect));
    EXPECT_EQ(contentOf(held.rb), kOtherRows);
  }
}

// A write and a purge of the store, the first held inside the recorder while the second is asked:
// whichever comes first, both answering success leave nothing, in memory or in the store.
TEST(StatisticsRaces, AWriteAndAPurgeInEitherOrderLeaveNothingBehindTheirSuccess) {
  using Call = RecorderThatHoldsExports::Call;
  for (const bool writeFirst : {true, false}) {
    SCOPED_TRACE(writeFirst ? "the write first" : "the purge first");
    HeldExport held;
    TestHost& host = held.host;
    fillStore(host, "s.csv");
    ASSERT_TRUE(host.answer("qamAppStatsBeginSession", "[{}]").ok());
    ASSERT_TRUE(host.answer("qamAppStatsEndSession", "[{}]").ok());
    held.recorder.holdNext(writeFirst ? Call::Write : Call::Purge);
    host.call(writeFirst ? "qamAppStatsWriteToFile" : "qamAppStatsPurge", "[]", "first");
    ASSERT_TRUE(held.recorder.waitUntilHeld());
    host.call(writeFirst ? "qamAppStatsPurge" : "qamAppStatsWriteToFile", "[]", "second");
    const std::string store = host.documents() + "/s.csv";
    const auto start = std::chrono::steady_clock::now();
    while (platform::writersWaitingFor(store) == 0 &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
      std::this_thread::yield();
    }
    EXPECT_EQ(platform::writersWaitingFor(store), 1u);
    EXPECT_TRUE(host.answersFor("second").empty());
    held.recorder.release();
    host.settle();
    for (const char* call : {"first", "second"}) {
      ASSERT_EQ(host.answersFor(call).size(), 1u) << call;
      EXPECT_TRUE(host.answersFor(call)[0].ok()) << call;
    }
    const Answer options = host.answer("qamAppStatsGetOptions");
    EXPECT_EQ(options.at("fileSize"), host::Value(0));
    EXPECT_EQ(options.at("ramSize"), host::Value(0));
  }
}

// Passes every answer on to the dispatcher, save the first, in whose place it throws.
class DelegateThatThrowsOnce : public bridge::tvxPluginProtocol {
 public:
  explicit DelegateThatThrowsOnce(bridge::tvxPluginProtocol& through) : through_(through) {}
  void sendSuccessCallBack(host::Value value, const bridge::CallbackId& callbackId) override {
    throwTheFirstTime();
    through_.sendSuccessCallBack(std::move(value), callbackId);
  }
  void sendFailureCallBack(host::Value value, const bridge::CallbackId& callbackId) override {
    throwTheFirstTime();
    through_.sendFailureCallBack(std::move(value), callbackId);
  }

 private:
  void throwTheFirstTime() {
    if (!thrown_.exchange(true)) throw std::runtime_error("the delivery failed");
  }
  bridge::tvxPluginProtocol& through_;
  std::atomic<bool> thrown_{false};
};

// Throws in place of every answer to one callback, and passes the others on to the dispatcher.
class DeliveryThatThrowsFor : public bridge::tvxPluginProtocol {
 public:
  DeliveryThatThrowsFor(bridge::tvxPluginProtocol& through, std::string callbackId)
      : through_(through), callbackId_(std::move(callbackId)) {}
  void sendSuccessCallBack(host::Value value, const bridge::CallbackId& callbackId) override {
    if (callbackId == callbackId_) throw std::runtime_error("the delivery failed");
    through_.sendSuccessCallBack(std::move(value), callbackId);
  }
  void sendFailureCallBack(host::Value value, const bridge::CallbackId& callbackId) override {
    if (callbackId == callbackId_) throw std::runtime_error("the delivery failed");
    through_.sendFailureCallBack(std::move(value), callbackId);
  }

 private:
  bridge::tvxPluginProtocol& through_;
  const std::string callbackId_;
};

// The file threshold's delivery throws after the write has stored its rows: the write is answered
// as stored.
TEST(StatisticsRaces, AWriteWhoseThresholdDeliveryThrowsIsAnsweredByWhatItStored) {
  TestHost host;
  fillStore(host, "s.csv");
  ASSERT_TRUE(host.answer("qamAppStatsAddAppThresholdListener", "[]", "T").ok());
  ASSERT_TRUE(host.answer("qamAppStatsSetOptions", R"([{"fileSizeThreshold": 1}])").ok());
  ASSERT_TRUE(host.answer("qamAppStatsLogSessionEvent", R"([{"type": "last"}])").ok());
  DeliveryThatThrowsFor throws(host.plugin(), "T");
  standin::WorkerThreads& workers = host.platform().global().workers();
  workers.setStepped(true);
  ASSERT_TRUE(host.call("qamAppStatsWriteToFile", "[]", "W"));
  host.services().appStatistics().setDelegate(&throws);
  workers.setStepped(false);
  host.settle();
  const std::vector<Answer> written = host.answersFor("W");
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].message, host::Value(bridge::tvxError2Dictionary::getDictionaryFromErrorCode(
                                    host.kit().errors(), 0)));
  EXPECT_NE(contentOf(host.documents() + "/s.csv").find(",SessionEvent,,last,"), std::string::npos);
  EXPECT_EQ(host.answer("qamAppStatsGetOptions").at("ramSize"), host::Value(0));
}

TEST(StatisticsRaces, ProgressQueuedBehindADeliveryThatThrowsStillArrives) {
  TestHost host;
  ASSERT_TRUE(host.answer("qamAppStatsAddAppStatsWriteFileListener", "[]", "W").ok());
  bridge::tvxPGAppStatistics& statistics = host.services().appStatistics();
  DelegateThatThrowsOnce throwsOnce(host.plugin());
  statistics.setDelegate(&throwsOnce);
  // Both events wait in the queue when the first one's delivery throws.
  standin::WorkerThreads& workers = host.platform().global().workers();
  workers.setStepped(true);
  statistics.writeFileStatusEvent(kit::kStatisticsInProgress, 50, 0, "");
  statistics.writeFileStatusEvent(kit::kStatisticsComplete, 100, 0, "");
  workers.setStepped(false);
  host.settle();
  std::vector<Answer> events = host.answersFor("W");
  ASSERT_EQ(events.size(), 2u);  // the registration and the completion
  EXPECT_EQ(events[1].at("status"), host::Value("WRITE_STATUS_COMPLETE"));
  // And the events after it go out as they come.
  statistics.writeFileStatusEvent(kit::kStatisticsInProgress, 0, 0, "");
  host.settle();
  events = host.answersFor("W");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].at("status"), host::Value("WRITE_STATUS_WRITING"));
  // The next action hands the service the dispatcher back.
  ASSERT_TRUE(host.answer("qamAppStatsIsRecording").ok());
}

}  // namespace
}  // namespace webshell::testing
