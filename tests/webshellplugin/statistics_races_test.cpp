// App statistics calls that overlap: an export under way while the page names a new store, and
// progress events queued behind one whose delivery throws. Run under the thread sanitizer.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

#include "test_conditions.h"
#include "test_host.h"
#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/statistics/app_statistics.h"

namespace webshell::testing {
namespace {

// Enough rounds to lose rows a few dozen times while the check and the export could see different
// stores; a loaded machine stops at the time bound.
constexpr int kRacingRounds = kUnderSanitizer ? 500 : 3000;
constexpr auto kRacingBound = std::chrono::seconds(5);

constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";
constexpr const char* kHeader = "sequence,device,kind,session,first,second\n";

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

// A recorder whose next export, once begun, waits until the main thread is changing the store
// and then gives the recorder a while to be told of the new one, as a slow export would.
class RecorderThatLetsTheStoreMove : public standin::AppStatistics {
 public:
  void holdNextExport() {
    std::lock_guard lock(mutex_);
    held_ = true;
    storeNamed_ = false;
  }
  bool waitUntilExportBegun() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kGiveUp, [&] { return begun_; });
  }
  void storeChangeUnderWay() {
    std::lock_guard lock(mutex_);
    changing_ = true;
    changed_.notify_all();
  }

  int initAppStats(const std::string& absolutePath) override {
    const int code = standin::AppStatistics::initAppStats(absolutePath);
    std::lock_guard lock(mutex_);
    storeNamed_ = true;
    changed_.notify_all();
    return code;
  }
  int exportWithFormat(const std::string& absolutePath, int format) override {
    {
      std::unique_lock lock(mutex_);
      if (held_) {
        held_ = false;
        begun_ = true;
        changed_.notify_all();
        changed_.wait_for(lock, kGiveUp, [&] { return changing_; });
        changed_.wait_for(lock, kLetTheStoreMove, [&] { return storeNamed_; });
      }
    }
    return standin::AppStatistics::exportWithFormat(absolutePath, format);
  }

 private:
  static constexpr auto kLetTheStoreMove = std::chrono::milliseconds(300);
  static constexpr auto kGiveUp = std::chrono::seconds(10);
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false, begun_ = false, changing_ = false, storeNamed_ = false;
};

class KitWithOwnRecorder : public standin::Environment {
 public:
  ~KitWithOwnRecorder() override { stopThreads(); }
  kit::tvxQAMAppStatistics& appStatisticsInstance() override { return recorder; }
  RecorderThatLetsTheStoreMove recorder;
};

TEST(StatisticsRaces, AStoreNamedWhileAnExportRunsWaitsForIt) {
  auto ownKit = std::make_unique<KitWithOwnRecorder>();
  RecorderThatLetsTheStoreMove& recorder = ownKit->recorder;
  TestHost host(std::move(ownKit));
  fillStore(host, "ra.csv");
  const std::string ra = host.documents() + "/ra.csv", rb = host.documents() + "/rb.csv";
  const std::string rows = contentOf(ra);
  ASSERT_FALSE(rows.empty());

  recorder.holdNextExport();
  ASSERT_TRUE(host.call("qamAppStatsExport", R"([{"format": "CSV", "filePath": "rb.csv"}])", "E"));
  ASSERT_TRUE(recorder.waitUntilExportBegun());
  recorder.storeChangeUnderWay();
  ASSERT_TRUE(host.call("qamAppStatsSetOptions", R"([{"filePath": "rb.csv"}])", "S"));
  host.settle();

  const std::vector<Answer> exported = host.answersFor("E"), stored = host.answersFor("S");
  ASSERT_EQ(exported.size(), 1u);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_TRUE(exported[0].ok());
  EXPECT_EQ(
      exported[0].message,
      host::Value(bridge::tvxError2Dictionary::getDictionaryFromErrorCode(host.kit().errors(), 0)));
  EXPECT_TRUE(stored[0].ok());
  // The export went whole onto the file that then became the store, and the store it read from
  // kept its rows.
  EXPECT_EQ(contentOf(rb), kHeader + rows);
  EXPECT_EQ(contentOf(ra), rows);
  EXPECT_EQ(host.answer("qamAppStatsGetOptions").at("filePath"), host::Value(rb));
}

// Each round the export onto rb, which holds a store's rows, races the page naming rb the store.
// Whichever comes first, no round answers success over rows that are gone.
TEST(StatisticsRaces, AnExportRacingTheStoreOntoItsTargetNeverAnswersSuccessOverLostRows) {
  TestHost host;
  fillStore(host, "ra.csv");
  const std::string ra = host.documents() + "/ra.csv", rb = host.documents() + "/rb.csv";
  const std::string rows = contentOf(ra);
  ASSERT_FALSE(rows.empty());
  int exports = 0, refusals = 0, lost = 0;
  std::string firstLoss;
  const auto start = std::chrono::steady_clock::now();
  int round = 0;
  for (; round < kRacingRounds && std::chrono::steady_clock::now() - start < kRacingBound;
       ++round) {
    ASSERT_TRUE(host.answer("qamAppStatsSetOptions", R"([{"filePath": "ra.csv"}])").ok());
    overwrite(rb, rows);
    host.delegate().clear();
    host.call("qamAppStatsExport", R"([{"format": "CSV", "filePath": "rb.csv"}])", "E");
    host.call("qamAppStatsSetOptions", R"([{"filePath": "rb.csv"}])", "S");
    host.settle();
    const std::vector<Answer> exported = host.answersFor("E");
    ASSERT_EQ(exported.size(), 1u) << round;
    ASSERT_TRUE(host.answersFor("S").at(0).ok()) << round;
    const std::string target = contentOf(rb);
    const bool kept = exported[0].ok() ? target == kHeader + rows
                                       : exported[0].message == host::Value(kParametersIncorrect) &&
                                             target == rows;
    (exported[0].ok() ? exports : refusals) += 1;
    if (!kept || contentOf(ra) != rows) {
      if (lost++ == 0)
        firstLoss = "round " + std::to_string(round) + ": " + toJson(exported[0].message) +
                    ", the new store holds \"" + target + "\"";
    }
  }
  const auto took = std::chrono::steady_clock::now() - start;
  std::printf(
      "%d rounds in %lld ms: %d exports, %d refused\n", round,
      static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()),
      exports, refusals);
  EXPECT_EQ(lost, 0) << firstLoss;
}

// A write and a purge queued together: whichever the recorder takes first, both answering success
// leave nothing, in memory or in the store.
TEST(StatisticsRaces, AWriteRacingAPurgeLeavesNothingBehindTheirSuccess) {
  TestHost host;
  fillStore(host, "s.csv");
  const std::string store = host.documents() + "/s.csv";
  int left = 0, round = 0;
  const auto start = std::chrono::steady_clock::now();
  for (; round < kRacingRounds && std::chrono::steady_clock::now() - start < kRacingBound;
       ++round) {
    ASSERT_TRUE(host.answer("qamAppStatsBeginSession", "[{}]").ok());
    ASSERT_TRUE(host.answer("qamAppStatsEndSession", "[{}]").ok());
    host.delegate().clear();
    host.call("qamAppStatsWriteToFile", "[]", "W");
    host.call("qamAppStatsPurge", "[]", "P");
    host.settle();
    ASSERT_TRUE(host.answersFor("W").at(0).ok() && host.answersFor("P").at(0).ok()) << round;
    const Answer options = host.answer("qamAppStatsGetOptions");
    if (options.at("fileSize") != host::Value(0) || options.at("ramSize") != host::Value(0)) ++left;
  }
  std::printf("%d rounds of a write racing a purge\n", round);
  EXPECT_EQ(left, 0) << "of " << round << " rounds";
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
