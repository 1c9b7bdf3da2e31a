// Store changes that meet a held file, and the store's writes, purges and exports sent around
// them: each is served against the store that the changes sent before it name. Files are held
// through the writers' own queue and background blocks through stepped workers, so that every
// order is forced, never left to a time.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "test_host.h"
#include "webshellplugin/bridge/answers.h"
#include "webshellplugin/bridge/statistics/app_statistics.h"
#include "webshellplugin/platform/path_holds.h"
#include "webshellplugin/standin/error_codes.h"

namespace webshell::testing {
namespace {

constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";
constexpr const char* kHeader = "sequence,device,kind,session,first,second\n";

std::string contentOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string storeArguments(const std::string& relative) {
  return R"([{"filePath": ")" + relative + R"("}])";
}

// Holds a file as one of its writers would, from construction until `release`.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path) {
    platform::whenPathFree(
        path, [this](platform::PathHold hold) { hold_ = std::move(hold); }, [](platform::Block) {});
  }
  ~HeldFile() { release(); }
  void release() { hold_.release(); }

 private:
  platform::PathHold hold_;
};

// The stand-in recorder, but for a write that, once told to, waits on its way in until the test
// lets it go: before it has taken its store, as a slow call may be.
class RecorderThatHoldsAWrite : public standin::AppStatistics {
 public:
  void holdNextWrite() { holding_ = true; }
  bool waitUntilArrived() {
    return arrival_.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  }
  void release() { released_.set_value(); }
  int writeToFile() override {
    if (holding_.exchange(false)) {
      arrived_.set_value();
      released_.get_future().wait_for(std::chrono::seconds(20));
    }
    return AppStatistics::writeToFile();
  }

 private:
  std::atomic<bool> holding_{false};
  std::promise<void> arrived_, released_;
  std::future<void> arrival_ = arrived_.get_future();
};

class KitThatHoldsAWrite : public standin::Environment {
 public:
  ~KitThatHoldsAWrite() override { stopThreads(); }
  kit::tvxQAMAppStatistics& appStatisticsInstance() override { return recorder; }
  RecorderThatHoldsAWrite recorder;
};

// The stand-in recorder, but refusing, with its own code, every store whose name begins with
// "refused", and running `atInit`, once, as the next store is named, and `afterInit`, once, as
// the next store has been taken.
class RecorderThatRefusesStores : public standin::AppStatistics {
 public:
  int initAppStats(const std::string& path) override {
    if (auto hook = std::exchange(atInit, {})) hook();
    if (std::filesystem::path(path).filename().string().starts_with("refused"))
      return standin::kStatisticsFileFailed;
    const int code = AppStatistics::initAppStats(path);
    if (auto hook = std::exchange(afterInit, {})) hook();
    return code;
  }
  std::function<void()> atInit, afterInit;
};

class KitThatRefusesStores : public standin::Environment {
 public:
  ~KitThatRefusesStores() override { stopThreads(); }
  kit::tvxQAMAppStatistics& appStatisticsInstance() override { return recorder; }
  RecorderThatRefusesStores recorder;
};

// Names the store and gives it the rows of one event.
void fillStore(TestHost& host, const std::string& relative) {
  ASSERT_TRUE(host.answer("qamAppStatsSetOptions", storeArguments(relative)).ok());
  ASSERT_TRUE(host.answer("qamAppStatsStartRecord").ok());
  ASSERT_TRUE(host.answer("qamAppStatsLogSessionEvent", R"([{"type": "before"}])").ok());
  ASSERT_TRUE(host.answer("qamAppStatsWriteToFile").ok());
}

void expectAnsweredOnce(TestHost& host, const std::string& callbackId, bool ok = true) {
  const std::vector<Answer> answers = host.answersFor(callbackId);
  ASSERT_EQ(answers.size(), 1u) << callbackId;
  EXPECT_EQ(answers[0].ok(), ok) << callbackId;
}

host::Value storeOf(TestHost& host) { return host.answer("qamAppStatsGetOptions").at("filePath"); }

// Passes every answer on to the dispatcher and notes, for each thread, how far its stack reached.
class StackDepths : public bridge::tvxPluginProtocol {
 public:
  explicit StackDepths(bridge::tvxPluginProtocol& through) : through_(through) {}
  void sendSuccessCallBack(host::Value value, const bridge::CallbackId& callbackId) override {
    note();
    through_.sendSuccessCallBack(std::move(value), callbackId);
  }
  void sendFailureCallBack(host::Value value, const bridge::CallbackId& callbackId) override {
    note();
    through_.sendFailureCallBack(std::move(value), callbackId);
  }
  // The most that one thread's answers lay apart on its stack.
  std::uintptr_t widestSpread() {
    std::lock_guard lock(mutex_);
    std::uintptr_t widest = 0;
    for (const auto& [thread, span] : spans_) widest = std::max(widest, span.second - span.first);
    return widest;
  }

 private:
  void note() {
    const char marker = 0;
    const auto at = reinterpret_cast<std::uintptr_t>(&marker);
    std::lock_guard lock(mutex_);
    const auto [entry, first] = spans_.try_emplace(std::this_thread::get_id(), at, at);
    if (!first)
      entry->second = {std::min(entry->second.first, at), std::max(entry->second.second, at)};
  }
  bridge::tvxPluginProtocol& through_;
  std::mutex mutex_;
  std::map<std::thread::id, std::pair<std::uintptr_t, std::uintptr_t>> spans_;
};

// One change onto a held file and 20,000 behind it, onto other files or onto the held one too:
// every one is answered, and no answer lies deeper on its thread's stack than the first.
TEST(StatisticsStoreChanges, ManyChangesBehindAHeldFileAreAnsweredWithoutTheStackGrowing) {
  constexpr int kChanges = 20000;
  for (const bool ontoTheHeldFile : {false, true}) {
    SCOPED_TRACE(ontoTheHeldFile ? "onto the held file" : "onto two other files");
    TestHost host;
    bridge::tvxPGAppStatistics& statistics = host.services().appStatistics();
    StackDepths depths(host.plugin());
    statistics.setDelegate(&depths);
    const auto setOptions = [&](const std::string& relative, const std::string& callbackId) {
      statistics.perform("setOptions",
                         std::make_shared<host::InvokedCommand>(host::InvokedCommand{
                             *fromJson(storeArguments(relative)).asArray(), callbackId}));
    };
    HeldFile held(host.documents() + "/h.png");
    setOptions("h.png", "first");
    std::string last;
    for (int change = 0; change < kChanges; ++change) {
      last = ontoTheHeldFile ? "h.png" : "f" + std::to_string(change % 2) + ".csv";
      setOptions(last, "next");
    }
    held.release();
    host.settle();
    expectAnsweredOnce(host, "first");
    const std::vector<Answer> next = host.answersFor("next");
    EXPECT_EQ(next.size(), std::size_t{kChanges});
    EXPECT_TRUE(std::all_of(next.begin(), next.end(), [](const Answer& a) { return a.ok(); }));
    EXPECT_LT(depths.widestSpread(), std::uintptr_t{16 << 10});
    EXPECT_EQ(storeOf(host), host::Value(host.documents() + "/" + last));
  }
}

// 20,000 writes wait behind a change onto a held file, with a change onto a free file behind them.
// The first change is made once its file comes free, and the global queue stops as it is made:
// each write that the thread serving the store then sends there is dropped unrun, and ends its
// turn inside the post. The steps behind it are still served by that thread's own loop, so the
// last change is answered no deeper on the stack than the first.
TEST(StatisticsStoreChanges, WritesDroppedByAStoppedQueueLeaveTheStepsBehindThemToTheLoop) {
  constexpr int kWrites = 20000;
  auto owned = std::make_unique<KitThatRefusesStores>();
  RecorderThatRefusesStores& recorder = owned->recorder;
  TestHost host(std::move(owned));
  fillStore(host, "s.csv");
  bridge::tvxPGAppStatistics& statistics = host.services().appStatistics();
  StackDepths depths(host.plugin());
  statistics.setDelegate(&depths);
  const auto perform = [&](const char* method, const std::string& arguments,
                           const std::string& callbackId) {
    statistics.perform(method, std::make_shared<host::InvokedCommand>(host::InvokedCommand{
                                   *fromJson(arguments).asArray(), callbackId}));
  };
  standin::WorkerThreads& workers = host.platform().global().workers();
  HeldFile held(host.documents() + "/h.csv");
  perform("setOptions", storeArguments("h.csv"), "first");
  for (int write = 0; write < kWrites; ++write) perform("writeToFile", "[]", "W");
  perform("setOptions", storeArguments("last.csv"), "last");
  workers.setStepped(true);
  bool firstMade = false;
  recorder.atInit = [&] {
    firstMade = true;
    workers.stop();
  };
  held.release();
  ASSERT_TRUE(workers.step());  // the first change, on this thread
  // Should the first change not reach the recorder, the queue is stopped all the same, so that
  // the test fails here rather than waiting for blocks that nothing steps.
  EXPECT_TRUE(firstMade);
  if (!firstMade) workers.stop();
  host.settle();
  expectAnsweredOnce(host, "first");
  expectAnsweredOnce(host, "last");
  EXPECT_TRUE(host.answersFor("W").empty());
  EXPECT_LT(depths.widestSpread(), std::uintptr_t{16 << 10});
  EXPECT_EQ(storeOf(host), host::Value(host.documents() + "/last.csv"));
}

// Two changes onto held files, and a third that fails at once, onto a folder; the held files then
// come free one after the other, in either order. A change is overtaken only by a later one that
// the recorder took, never by one merely sent or one that failed: the second change is the store
// either way, and each held one is answered success.
TEST(StatisticsStoreChanges, AChangeIsOvertakenOnlyByALaterOneMade) {
  for (const bool firstFreedFirst : {true, false}) {
    SCOPED_TRACE(firstFreedFirst ? "the first change's file comes free first" : "the second's");
    TestHost host;
    const std::string first = host.documents() + "/a.csv", second = host.documents() + "/b.csv";
    std::filesystem::create_directories(host.documents() + "/sub");
    HeldFile holdingFirst(first), holdingSecond(second);
    ASSERT_TRUE(host.call("qamAppStatsSetOptions", storeArguments("a.csv"), "A"));
    ASSERT_TRUE(host.call("qamAppStatsSetOptions", storeArguments("b.csv"), "B"));
    ASSERT_TRUE(host.call("qamAppStatsSetOptions", storeArguments("sub"), "F"));
    host.settle();
    expectAnsweredOnce(host, "F", false);
    EXPECT_TRUE(host.answersFor("A").empty());
    EXPECT_TRUE(host.answersFor("B").empty());
    (firstFreedFirst ? holdingFirst : holdingSecond).release();
    host.settle();
    (firstFreedFirst ? holdingSecond : holdingFirst).release();
    host.settle();
    expectAnsweredOnce(host, "A");
    expectAnsweredOnce(host, "B");
    EXPECT_EQ(storeOf(host), host::Value(second));
  }
}

// A change onto a held file, and a later one onto a free file, held inside the recorder once it
// has taken its store, while the earlier one's file comes free and the global queue runs: the
// earlier change waits until the later has been answered, and is then overtaken, so the recorder
// is given one change at a time and the later one stays the store.
TEST(StatisticsStoreChanges, AChangeWhoseFileComesFreeWhileAnotherIsMadeWaitsForIt) {
  auto owned = std::make_unique<KitThatRefusesStores>();
  RecorderThatRefusesStores& recorder = owned->recorder;
  TestHost host(std::move(owned));
  HeldFile holding(host.documents() + "/a.csv");
  ASSERT_TRUE(host.call("qamAppStatsSetOptions", storeArguments("a.csv"), "A"));
  bool earlierAnswered = true;
  recorder.afterInit = [&] {
    holding.release();
    host.platform().global().workers().drain();
    earlierAnswered = !host.answersFor("A").empty();
  };
  ASSERT_TRUE(host.call("qamAppStatsSetOptions", storeArguments("b.csv"), "B"));
  EXPECT_FALSE(earlierAnswered);
  host.settle();
  expectAnsweredOnce(host, "A");
  expectAnsweredOnce(host, "B");
  EXPECT_EQ(storeOf(host), host::Value(host.documents() + "/b.csv"));
}

// While a change onto a held file waits, a change onto a free one is made and answered before the
// action returns, on its thread, and stays the store. The earlier change is answered once its file
// comes free, by what it names: a file answers success, a folder the parameters' failure.
TEST(StatisticsStoreChanges, AChangeOntoAFreeFileDoesNotWaitForOneOntoAHeldFile) {
  for (const bool namesAFolder : {false, true}) {
    SCOPED_TRACE(namesAFolder ? "the waiting change names a folder" : "it names a file");
    TestHost host;
    const std::string held = host.documents() + "/held";
    if (namesAFolder) std::filesystem::create_directories(held);
    HeldFile holding(held);
    ASSERT_TRUE(host.call("qamAppStatsSetOptions", storeArguments("held"), "H"));
    ASSERT_TRUE(host.call("qamAppStatsSetOptions", storeArguments("free.csv"), "F"));
    EXPECT_TRUE(host.answersFor("H").empty());
    const std::vector<Answer> free = host.answersFor("F");
    ASSERT_EQ(free.size(), 1u);
    EXPECT_TRUE(free[0].ok());
    EXPECT_EQ(free[0].origin, Origin::AtOnce);
    holding.release();
    host.settle();
    const std::vector<Answer> waited = host.answersFor("H");
    ASSERT_EQ(waited.size(), 1u);
    if (namesAFolder) {
      EXPECT_EQ(waited[0].message, host::Value(kParametersIncorrect));
    } else {
      EXPECT_TRUE(waited[0].ok());
    }
    EXPECT_EQ(storeOf(host), host::Value(host.documents() + "/free.csv"));
  }
}

// A change onto a held file, then one that fails when it is served: onto a folder, or onto a file
// that the recorder refuses. The failure overtakes nothing: the first change is made once its file
// comes free and answered with the recorder's code, and the write sent after the failure waits for
// it, then goes to the store it leaves: its file when the recorder took it, else the old store.
TEST(StatisticsStoreChanges, AChangeOvertakenByOneThatFailsIsMadeOnceItsFileComesFree) {
  for (const bool firstTaken : {true, false}) {
    for (const char* failing : {"sub", "refused.csv"}) {
      const std::string first = firstTaken ? "h.png" : "refused-h.png";
      SCOPED_TRACE(first + ", then " + failing);
      TestHost host(std::make_unique<KitThatRefusesStores>());
      fillStore(host, "s.csv");
      const std::string s = host.documents() + "/s.csv", h = host.documents() + "/" + first;
      const std::string rows = contentOf(s);
      std::filesystem::create_directories(host.documents() + "/sub");
      HeldFile holding(h);
      ASSERT_TRUE(host.call("qamAppStatsSetOptions", storeArguments(first), "H"));
      ASSERT_TRUE(host.call("qamAppStatsSetOptions", storeArguments(failing), "F"));
      ASSERT_TRUE(host.answer("qamAppStatsLogSessionEvent", R"([{"type": "after"}])").ok());
      ASSERT_TRUE(host.call("qamAppStatsWriteToFile", "[]", "W"));
      host.settle();
      expectAnsweredOnce(host, "F", false);
      EXPECT_EQ(host.answersFor("F")[0].message.isString(), std::string_view(failing) == "sub");
      EXPECT_TRUE(host.answersFor("H").empty());
      EXPECT_TRUE(host.answersFor("W").empty());
      EXPECT_EQ(storeOf(host), host::Value(s));
      holding.release();
      host.settle();
      expectAnsweredOnce(host, "H", firstTaken);
      if (!firstTaken) {
        EXPECT_FALSE(host.answersFor("H")[0].message.isString());  // the recorder's code
      }
      expectAnsweredOnce(host, "W");
      const std::string store = firstTaken ? h : s;
      EXPECT_EQ(storeOf(host), host::Value(store));
      EXPECT_NE(contentOf(store).find(",SessionEvent,,after,"), std::string::npos);
      if (firstTaken) {
        EXPECT_EQ(contentOf(s), rows);
      }
    }
  }
}

// A write or a purge sent after a change onto a held file waits with it and is made in that file;
// the store it left keeps its rows.
TEST(StatisticsStoreChanges, AWriteOrPurgeSentAfterAWaitingChangeGoesToTheStoreItNames) {
  for (const char* action : {"qamAppStatsWriteToFile", "qamAppStatsPurge"}) {
    SCOPED_TRACE(action);
    const bool write = std::string_view(action) == "qamAppStatsWriteToFile";
    TestHost host;
    fillStore(host, "s.csv");
    const std::string s = host.documents() + "/s.csv", w = host.documents() + "/w.csv";
    const std::string rows = contentOf(s);
    std::ofstream(w, std::ios::binary) << rows;
    HeldFile holding(w);
    ASSERT_TRUE(host.call("qamAppStatsSetOptions", storeArguments("w.csv"), "C"));
    ASSERT_TRUE(host.answer("qamAppStatsLogSessionEvent", R"([{"type": "after"}])").ok());
    ASSERT_TRUE(host.call(action, "[]", "W"));
    host.settle();
    EXPECT_TRUE(host.answersFor("C").empty());
    EXPECT_TRUE(host.answersFor("W").empty());
    holding.release();
    host.settle();
    expectAnsweredOnce(host, "C");
    expectAnsweredOnce(host, "W");
    EXPECT_EQ(contentOf(s), rows);
    const std::string stored = contentOf(w);
    if (write) {
      EXPECT_EQ(stored.rfind(rows, 0), 0u);
      EXPECT_NE(stored.find(",SessionEvent,,after,", rows.size()), std::string::npos);
    } else {
      EXPECT_EQ(stored, "");
    }
  }
}

// A write or a purge whose store is held when a change onto a free file is sent: the change waits
// until the operation has its store, and the operation is made there, holding it.
TEST(StatisticsStoreChanges, AChangeWaitsForAWriteOrPurgeSentBeforeItToHaveItsStore) {
  for (const char* action : {"qamAppStatsWriteToFile", "qamAppStatsPurge"}) {
    SCOPED_TRACE(action);
    const bool write = std::string_view(action) == "qamAppStatsWriteToFile";
    TestHost host;
    fillStore(host, "s.csv");
    const std::string s = host.documents() + "/s.csv", g = host.documents() + "/g.csv";
    const std::string rows = contentOf(s);
    ASSERT_TRUE(host.answer("qamAppStatsLogSessionEvent", R"([{"type": "later"}])").ok());
    HeldFile holding(s);
    ASSERT_TRUE(host.call(action, "[]", "W"));
    ASSERT_TRUE(host.call("qamAppStatsSetOptions", storeArguments("g.csv"), "C"));
    host.settle();
    EXPECT_TRUE(host.answersFor("W").empty());
    EXPECT_TRUE(host.answersFor("C").empty());
    EXPECT_EQ(contentOf(s), rows);
    holding.release();
    host.settle();
    expectAnsweredOnce(host, "W");
    expectAnsweredOnce(host, "C");
    EXPECT_EQ(storeOf(host), host::Value(g));
    EXPECT_EQ(contentOf(g), "");
    if (write) {
      EXPECT_NE(contentOf(s).find(",SessionEvent,,later,", rows.size()), std::string::npos);
    } else {
      EXPECT_EQ(contentOf(s), "");
    }
  }
}

// With the background held, an export sent before a change onto its file is made first, from the
// store before the change, and the change then keeps it: the export and the change each take their
// place in the file as they arrive, and the change waits for the export. A write sent
// before three changes goes to the store before them, and the last of them is the store.
TEST(StatisticsStoreChanges, OperationsSentBeforeAChangeAreMadeAgainstTheStoreBeforeIt) {
  TestHost host;
  fillStore(host, "s.csv");
  const std::string s = host.documents() + "/s.csv", e = host.documents() + "/e.csv";
  const std::string rows = contentOf(s);
  standin::WorkerThreads& workers = host.platform().global().workers();
  workers.setStepped(true);
  ASSERT_TRUE(host.call("qamAppStatsExport", R"([{"format": "CSV", "filePath": "e.csv"}])", "E"));
  ASSERT_TRUE(host.call("qamAppStatsSetOptions", storeArguments("e.csv"), "C"));
  EXPECT_TRUE(host.answersFor("C").empty());
  {
    HeldFile holding(e);
    EXPECT_EQ(platform::writersWaitingFor(e), 2u);
    while (workers.step()) {
    }
    EXPECT_EQ(platform::writersWaitingFor(e), 0u);
  }
  workers.setStepped(false);
  host.settle();
  expectAnsweredOnce(host, "E");
  expectAnsweredOnce(host, "C");
  EXPECT_EQ(contentOf(e), kHeader + rows);
  EXPECT_EQ(storeOf(host), host::Value(e));

  ASSERT_TRUE(host.answer("qamAppStatsLogSessionEvent", R"([{"type": "sent-first"}])").ok());
  workers.setStepped(true);
  ASSERT_TRUE(host.call("qamAppStatsWriteToFile", "[]", "W"));
  for (const char* store : {"a.csv", "b.csv", "c.csv"})
    ASSERT_TRUE(host.call("qamAppStatsSetOptions", storeArguments(store), store));
  workers.setStepped(false);
  host.settle();
  expectAnsweredOnce(host, "W");
  for (const char* store : {"a.csv", "b.csv", "c.csv"}) expectAnsweredOnce(host, store);
  EXPECT_NE(contentOf(e).find(",SessionEvent,,sent-first,"), std::string::npos);
  EXPECT_EQ(storeOf(host), host::Value(host.documents() + "/c.csv"));
}

// A change onto a file, sent while a write before it waits in the background, takes its place in
// the file as it arrives: an export onto that file sent after it comes after it, and is refused
// as an export onto the store, rather than holding the file that the change waits for.
TEST(StatisticsStoreChanges, AnExportSentAfterAWaitingChangeOntoItsFileComesAfterIt) {
  TestHost host;
  fillStore(host, "s.csv");
  standin::WorkerThreads& workers = host.platform().global().workers();
  workers.setStepped(true);
  ASSERT_TRUE(host.call("qamAppStatsWriteToFile", "[]", "W"));
  ASSERT_TRUE(host.call("qamAppStatsSetOptions", storeArguments("e.csv"), "C"));
  ASSERT_TRUE(host.call("qamAppStatsExport", R"([{"format": "CSV", "filePath": "e.csv"}])", "E"));
  workers.setStepped(false);
  host.settle();
  expectAnsweredOnce(host, "W");
  expectAnsweredOnce(host, "C");
  expectAnsweredOnce(host, "E", false);
  EXPECT_EQ(storeOf(host), host::Value(host.documents() + "/e.csv"));
}

// A write waits in the background while a change onto a free file is sent, then holds on its way
// into the recorder: with everything else run, the change is still not made, and once the write
// has been answered it is, and the write's rows are in the store before it.
TEST(StatisticsStoreChanges, AChangeSentWhileAWriteWaitedIsMadeOnceTheWriteIsAnswered) {
  auto owned = std::make_unique<KitThatHoldsAWrite>();
  RecorderThatHoldsAWrite& recorder = owned->recorder;
  TestHost host(std::move(owned));
  fillStore(host, "s.csv");
  const std::string s = host.documents() + "/s.csv", g = host.documents() + "/g.csv";
  const std::string rows = contentOf(s);
  ASSERT_TRUE(host.answer("qamAppStatsLogSessionEvent", R"([{"type": "later"}])").ok());
  standin::WorkerThreads& workers = host.platform().global().workers();
  recorder.holdNextWrite();
  workers.setStepped(true);
  ASSERT_TRUE(host.call("qamAppStatsWriteToFile", "[]", "W"));
  ASSERT_TRUE(host.call("qamAppStatsSetOptions", storeArguments("g.csv"), "C"));
  std::thread writer([&] { workers.step(); });
  EXPECT_TRUE(recorder.waitUntilArrived());
  while (workers.step()) {
  }
  EXPECT_TRUE(host.answersFor("C").empty());
  ASSERT_TRUE(host.call("qamAppStatsGetOptions", "[]", "O"));
  recorder.release();
  writer.join();
  workers.setStepped(false);
  host.settle();
  ASSERT_EQ(host.answersFor("O").size(), 1u);
  EXPECT_EQ(host.answersFor("O")[0].at("filePath"), host::Value(s));
  expectAnsweredOnce(host, "W");
  expectAnsweredOnce(host, "C");
  EXPECT_NE(contentOf(s).find(",SessionEvent,,later,", rows.size()), std::string::npos);
  EXPECT_EQ(contentOf(g), "");
  EXPECT_EQ(storeOf(host), host::Value(g));
}

}  // namespace
}  // namespace webshell::testing
