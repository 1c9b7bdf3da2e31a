// Services that go while a kit still works into a path: the page's file stays as it was, what
// waits for the path goes, and the next services over the same Documents find the path free.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "deadlines.h"
#include "folder_contents.h"
#include "taken_starts.h"
#include "test_host.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/bridge/engines/engines.h"
#include "webshellplugin/bridge/extraction/quick_extractor.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/nfc/nfc_reader.h"
#include "webshellplugin/bridge/servers/capture_server.h"
#include "webshellplugin/bridge/servers/project_providers.h"
#include "webshellplugin/bridge/servers/server_extractor.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/kit/enums.h"
#include "webshellplugin/kit/image_processor.h"
#include "webshellplugin/kit/nfc.h"
#include "webshellplugin/kit/quick_extractor.h"
#include "webshellplugin/kit/servers.h"
#include "webshellplugin/platform/path_holds.h"
#include "webshellplugin/standin/environment.h"
#include "webshellplugin/standin/error_codes.h"
#include "webshellplugin/standin/queues.h"
#include "webshellplugin/standin/thread_role.h"
#include "webshellplugin/standin/worker_threads.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

// Accepts the first start and never delivers its result; refuses every later one as busy.
class KeepsItsFirstRun : public TakenStarts {
 public:
  using TakenStarts::TakenStarts;

 private:
  int start(std::shared_ptr<kit::tvxQAFImage>, Configuration) override {
    return accepted_.exchange(true) ? kit::kImageProcessorBusyCode : standin::kSuccess;
  }
  std::atomic<bool> accepted_ = false;
};

class KeepingKit : public standin::Environment {
 public:
  kit::tvxQAGImageProcessor& imageProcessorInstance() override { return processor; }
  KeepsItsFirstRun processor{*this};
};

// A host whose Documents is the test's, so that the next host finds what this one left. Its other
// folders lie beside Documents, laid out before the services start.
std::unique_ptr<TestHost> hostOver(const std::string& documents,
                                   std::unique_ptr<standin::Environment> kit) {
  const std::string beside = fs::path(documents).parent_path().string();
  fs::create_directories(beside + "/App.app/resources");
  fs::create_directories(beside + "/var");
  fs::create_directories(beside + "/tmp");
  kit->platform().paths().setRoots({documents, beside + "/App.app", beside + "/App.app/resources",
                                    beside + "/var", beside + "/tmp"});
  return std::make_unique<TestHost>(std::move(kit));
}

// Holds a file as one of its writers would, until `release`: the test's own writer, which
// outlives the services.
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

std::string writeArguments(const std::string& imageID, const std::string& relative) {
  return toJson(host::Value(host::Array{host::Value(
      host::Dictionary{{"imageID", host::Value(imageID)}, {"filePath", host::Value(relative)}})}));
}

TEST(ServicesTeardown, HeldPathsComeFreeWithTheirOldFilesWhenTheServicesGo) {
  test_support::TempFolder folder;
  const std::string documents = folder.path() + "/Documents";
  fs::create_directory(documents);
  const std::string target = documents + "/p.png";
  writeFile(target, "before");

  auto owned = std::make_unique<KeepingKit>();
  KeepingKit& kit = *owned;
  std::unique_ptr<TestHost> host = hostOver(documents, std::move(owned));
  kit.processor.setProcessedImageRepresentation(kit::IMAGE_REP_FILE);
  ASSERT_TRUE(host->answer("qagSpecifyProcessedImageFilePath", "[\"p.png\"]").ok());
  const std::string input = "[\"" + host->storePicture(testPicture(6, 4)) + "\"]";
  ASSERT_TRUE(host->answer("qagProcessImage", input, "run").ok());
  ASSERT_EQ(contentOf(target), "before");  // the page's, while the kit writes at a name of its own

  host->call("qafImageWriteToFile", writeArguments(host->storePicture(testPicture(6, 4)), "p.png"),
             "write");
  host->call("qagProcessImage", input, "second");
  host->call("qagProcessImage", input, "third");
  host->settle();
  EXPECT_TRUE(host->answersFor("write").empty());
  // Each start reaches the kit at once, which refuses it as busy; its place leaves the queue,
  // where only the write waits.
  for (const char* start : {"second", "third"}) {
    const std::vector<Answer> answers = host->answersFor(start);
    ASSERT_EQ(answers.size(), 1u) << start;
    EXPECT_FALSE(answers[0].ok()) << start;
  }
  EXPECT_EQ(platform::writersWaitingFor(target), 1u);

  host.reset();
  EXPECT_EQ(contentOf(target), "before");
  EXPECT_EQ(namesIn(documents), std::set<std::string>{"p.png"});
  EXPECT_EQ(platform::writersWaitingFor(target), 0u);
  bool free = false;
  platform::whenPathFree(target, [&](platform::PathHold hold) { free = hold.held(); }, {});
  EXPECT_TRUE(free);

  host = hostOver(documents, std::make_unique<standin::Environment>());
  const Answer written = host->answer(
      "qafImageWriteToFile", writeArguments(host->storePicture(testPicture(6, 4)), "p.png"));
  EXPECT_TRUE(written.ok());
  EXPECT_NE(contentOf(target), "before");
  EXPECT_EQ(namesIn(documents), std::set<std::string>{"p.png"});
}

// What the processor was given, kept by the test beyond the kit.
struct Given {
  std::atomic<int> starts = 0, cancels = 0;
};

// Accepts every start, writing "run N" into its output file as it takes the Nth, and delivers
// no result but those the test sends.
class AcceptsEveryStart : public TakenStarts {
 public:
  AcceptsEveryStart(standin::Environment& kit, std::shared_ptr<Given> given)
      : TakenStarts(kit), given_(std::move(given)) {}
  void cancelProcessing() override { ++given_->cancels; }
  // An image-out from a thread of the kit's, naming no output.
  void deliver(int status) {
    std::thread([&] {
      const standin::ThreadRoleScope role(standin::ThreadRole::Kit);
      if (const auto delegate = listener().lock()) delegate->imageOut(status, "", nullptr);
    }).join();
  }

 private:
  int start(std::shared_ptr<kit::tvxQAFImage>, Configuration) override {
    const int taken = ++given_->starts;
    if (const std::optional<std::string> path = getProcesedImageFilePath())
      writeFile(*path, "run " + std::to_string(taken));
    return standin::kSuccess;
  }
  std::shared_ptr<Given> given_;
};

class AcceptingKit : public standin::Environment {
 public:
  explicit AcceptingKit(std::shared_ptr<Given> given) : processor(*this, std::move(given)) {}
  kit::tvxQAGImageProcessor& imageProcessorInstance() override { return processor; }
  AcceptsEveryStart processor;
};

// The services go while the processor's runs hold places in the path: a second run behind the
// first, which holds the path, the first run's result a success or not yet come, or a success
// whose move waits for a path another writer holds. The first run's output is at
// the path once it has succeeded, else the old file stays, or no file where there was none;
// the path is free for new services, and nothing of the gone services reaches the processor or
// the page once they have gone.
TEST(ServicesTeardown, StartsAndCancelsLeftWaitingGoWithTheServices) {
  enum class Left { RunsBehind, BehindOntoNoFile, BehindASuccess, WaitingMove };
  for (const Left left :
       {Left::RunsBehind, Left::BehindOntoNoFile, Left::BehindASuccess, Left::WaitingMove}) {
    const bool behind = left != Left::WaitingMove;
    SCOPED_TRACE(left == Left::RunsBehind         ? "a second run behind the first"
                 : left == Left::BehindOntoNoFile ? "a second run behind one into a new file"
                 : left == Left::BehindASuccess   ? "a second run behind one that succeeded"
                                                  : "a success whose move waits");
    test_support::TempFolder folder;
    const std::string documents = folder.path() + "/Documents";
    fs::create_directory(documents);
    const std::string target = documents + "/p.png";
    if (left != Left::BehindOntoNoFile) writeFile(target, "before");

    const auto given = std::make_shared<Given>();
    auto owned = std::make_unique<AcceptingKit>(given);
    owned->processor.setProcessedImageRepresentation(kit::IMAGE_REP_FILE);
    AcceptsEveryStart& processor = owned->processor;
    std::unique_ptr<TestHost> host = hostOver(documents, std::move(owned));
    ASSERT_TRUE(host->answer("qagSpecifyProcessedImageFilePath", "[\"p.png\"]").ok());
    const std::string input = "[\"" + host->storePicture(testPicture(6, 4)) + "\"]";
    std::optional<HeldFile> held;
    if (behind) {
      ASSERT_TRUE(host->answer("qagProcessImage", input, "first").ok());
      ASSERT_TRUE(host->answer("qagProcessImage", input, "second").ok());
      EXPECT_EQ(given->starts, 2);
      if (left == Left::BehindASuccess) processor.deliver(standin::kSuccess);
      // The runs' outputs lie at their private names: the page's file is the page's until a
      // success has been moved in. A success that names no output, while both runs have written
      // a file, may be either run's, and moves nothing.
      EXPECT_EQ(contentOf(target), left == Left::BehindOntoNoFile ? "(none)" : "before");
    } else {
      held.emplace(target);
      ASSERT_TRUE(host->answer("qagProcessImage", input, "first").ok());
      processor.deliver(standin::kSuccess);
      host->settle();
      EXPECT_EQ(platform::writersWaitingFor(target), 1u);
      EXPECT_EQ(contentOf(target), "before");  // the page's, while the move waits
    }

    host.reset();
    EXPECT_EQ(platform::writersWaitingFor(target), 0u);
    held.reset();
    EXPECT_EQ(given->starts, behind ? 2 : 1);
    EXPECT_EQ(given->cancels, 0);
    if (left == Left::BehindOntoNoFile) {
      EXPECT_TRUE(namesIn(documents).empty());
    } else {
      EXPECT_EQ(contentOf(target), "before");
      EXPECT_EQ(namesIn(documents), std::set<std::string>{"p.png"});
    }

    host = hostOver(documents, std::make_unique<standin::Environment>());
    const Answer written = host->answer(
        "qafImageWriteToFile", writeArguments(host->storePicture(testPicture(6, 4)), "p.png"));
    EXPECT_TRUE(written.ok());
    EXPECT_NE(contentOf(target), "before");
    EXPECT_NE(contentOf(target), "run 1");
    EXPECT_EQ(namesIn(documents), std::set<std::string>{"p.png"});
  }
}

// Holds every start and quick analysis inside the kit until the test lets it go, then accepts it,
// or throws when `throws` says so.
class HoldsItsStarts : public TakenStarts {
 public:
  using TakenStarts::TakenStarts;
  int doQuickAnalysis(std::shared_ptr<kit::tvxQAFImage>, bool) override { return stayInside(); }
  int doQuickAnalysis(std::shared_ptr<kit::tvxQAFImage>, bool,
                      std::shared_ptr<const kit::tvxQAFQuickAnalysisSettings>) override {
    return stayInside();
  }
  std::promise<void> inside, goOn;
  bool throws = false;

 private:
  int start(std::shared_ptr<kit::tvxQAFImage>, Configuration) override { return stayInside(); }
  int stayInside() {
    inside.set_value();
    goOn.get_future().wait();
    if (throws) throw std::runtime_error("the kit gave up");
    return standin::kSuccess;
  }
};

class HoldingKit : public standin::Environment {
 public:
  kit::tvxQAGImageProcessor& imageProcessorInstance() override { return processor; }
  HoldsItsStarts processor{*this};
};

// Counts what reaches the page.
class CountingDelivery : public bridge::tvxPluginProtocol {
 public:
  void sendSuccessCallBack(host::Value, const bridge::CallbackId&) override { ++answers; }
  void sendFailureCallBack(host::Value, const bridge::CallbackId&) override { ++answers; }
  std::atomic<int> answers = 0;
};

// The services go while a processing start, into a file or not, or a quick analysis is inside the
// kit: their going does not wait for it, a run goes with them, its old file back, and as the kit
// returns or throws the start touches nothing of theirs and answers nothing, not even the failure
// of the block it ran in.
TEST(ServicesTeardown, AStartInsideTheKitAsTheServicesGoTouchesNothingAsItReturns) {
  struct Start {
    const char* what;
    bool analysis, intoAFile, throws;
  };
  for (const Start& held : {Start{"a processing into a file", false, true, false},
                            Start{"a processing into a bitmap", false, false, false},
                            Start{"a processing into a file that throws", false, true, true},
                            Start{"a quick analysis that throws", true, false, true}}) {
    SCOPED_TRACE(held.what);
    const bool intoAFile = held.intoAFile;
    test_support::TempFolder folder;
    const std::string documents = folder.path() + "/Documents";
    fs::create_directory(documents);
    const std::string target = documents + "/p.png";
    writeFile(target, "before");
    HoldingKit kit;
    kit.processor.throws = held.throws;
    fs::create_directory(folder.path() + "/tmp");
    kit.platform().paths().setRoots({documents, folder.path() + "/App.app",
                                     folder.path() + "/App.app/resources", folder.path(),
                                     folder.path() + "/tmp"});
    if (intoAFile) {
      kit.processor.setProcessedImageRepresentation(kit::IMAGE_REP_FILE);
      ASSERT_EQ(kit.processor.specifyProcessedImageFilePath(target), standin::kSuccess);
    }
    CountingDelivery delivery;
    auto services = std::make_unique<bridge::Services>(kit);
    const std::shared_ptr<kit::tvxQAFImage> image = kit.newImageWithImage(testPicture(6, 4));
    services->imageArray().addImageToDictionary(image);
    bridge::tvxPGEngines& engines = services->engines();
    engines.setDelegate(&delivery);
    host::Value argument(image->getImageID());
    if (held.analysis) argument = host::Value(host::Dictionary{{"imageID", std::move(argument)}});
    engines.perform(
        held.analysis ? "doQuickAnalysis" : "processImage",
        std::make_shared<host::InvokedCommand>(host::InvokedCommand{{std::move(argument)}, "A"}));
    ASSERT_EQ(kit.processor.inside.get_future().wait_for(kNeverEnds), std::future_status::ready)
        << "the start never reaches the kit";

    // A deadline of the test's own: a going that waits for the kit goes on once the kit returns.
    auto gone = std::async(std::launch::async, [&] { services.reset(); });
    const bool wentAtOnce = gone.wait_for(kNeverEnds) == std::future_status::ready;
    EXPECT_TRUE(wentAtOnce) << "the services' going waits for the start inside the kit";
    if (wentAtOnce) {
      EXPECT_EQ(contentOf(target), "before");
    }
    kit.processor.goOn.set_value();
    gone.wait();
    kit.stopThreads();
    EXPECT_EQ(delivery.answers, 0);
    EXPECT_EQ(contentOf(target), "before");
    EXPECT_EQ(namesIn(documents), std::set<std::string>{"p.png"});
    bool free = false;
    platform::whenPathFree(target, [&](platform::PathHold hold) { free = hold.held(); }, {});
    EXPECT_TRUE(free);
  }
}

std::string storeArguments(const std::string& relative) {
  return R"([{"filePath": ")" + relative + R"("}])";
}

// The statistics' work left waiting when the services go: a change of the store behind an export
// onto a file another writer holds, the change onto that file or onto a free one, or the change
// alone waiting for the held file; and a write and a purge behind the change. None of it runs
// once the services go, not even when the file comes free: the store and the target keep what
// they held, and new services over the same Documents name the store, write to it and export onto
// the target.
TEST(ServicesTeardown, StatisticsWorkLeftWaitingGoesWithTheServices) {
  struct Case {
    bool exportFirst;
    const char* changedTo;
  };
  for (const Case& waiting : {Case{true, "t.csv"}, Case{true, "u.csv"}, Case{false, "t.csv"}}) {
    SCOPED_TRACE(std::string(waiting.exportFirst ? "an export, then " : "") +
                 "the store changed to " + waiting.changedTo);
    test_support::TempFolder folder;
    const std::string documents = folder.path() + "/Documents";
    fs::create_directory(documents);
    const std::string store = documents + "/s.csv", target = documents + "/t.csv";
    writeFile(target, "before");

    std::unique_ptr<TestHost> host = hostOver(documents, std::make_unique<standin::Environment>());
    ASSERT_TRUE(host->answer("qamAppStatsSetOptions", storeArguments("s.csv")).ok());
    ASSERT_TRUE(host->answer("qamAppStatsStartRecord").ok());
    ASSERT_TRUE(host->answer("qamAppStatsLogSessionEvent", R"([{"type": "stored"}])").ok());
    ASSERT_TRUE(host->answer("qamAppStatsWriteToFile").ok());
    ASSERT_TRUE(host->answer("qamAppStatsLogSessionEvent", R"([{"type": "unstored"}])").ok());
    const std::string rows = contentOf(store);
    {
      HeldFile held(target);
      // The export's block is held until the change has been sent, so that the change waits for
      // the export's answer: one sent once the export has read the store would not.
      standin::WorkerThreads& global = host->platform().global().workers();
      global.setStepped(true);
      if (waiting.exportFirst)
        host->call("qamAppStatsExport", R"([{"format": "CSV", "filePath": "t.csv"}])", "E");
      host->call("qamAppStatsSetOptions", storeArguments(waiting.changedTo), "C");
      global.setStepped(false);
      host->call("qamAppStatsWriteToFile", "[]", "W");
      host->call("qamAppStatsPurge", "[]", "P");
      host->settle();
      for (const char* callback : {"E", "C", "W", "P"})
        EXPECT_TRUE(host->answersFor(callback).empty()) << callback;
      // Each writer of the target takes its place as it arrives.
      const bool bothOntoTarget = waiting.exportFirst && std::string(waiting.changedTo) == "t.csv";
      EXPECT_EQ(platform::writersWaitingFor(target), bothOntoTarget ? 2u : 1u);

      host.reset();
      EXPECT_EQ(platform::writersWaitingFor(target), 0u);
      EXPECT_EQ(platform::writersWaitingFor(store), 0u);
    }
    EXPECT_EQ(contentOf(target), "before");
    EXPECT_EQ(contentOf(store), rows);
    EXPECT_EQ(namesIn(documents), (std::set<std::string>{"s.csv", "t.csv"}));

    host = hostOver(documents, std::make_unique<standin::Environment>());
    ASSERT_TRUE(host->answer("qamAppStatsSetOptions", storeArguments("s.csv")).ok());
    ASSERT_TRUE(host->answer("qamAppStatsStartRecord").ok());
    ASSERT_TRUE(host->answer("qamAppStatsLogSessionEvent", R"([{"type": "anew"}])").ok());
    ASSERT_TRUE(host->answer("qamAppStatsWriteToFile").ok());
    const std::string grown = contentOf(store);
    EXPECT_EQ(grown.rfind(rows, 0), 0u);
    EXPECT_NE(grown.find(",anew,", rows.size()), std::string::npos);
    ASSERT_TRUE(
        host->answer("qamAppStatsExport", R"([{"format": "CSV", "filePath": "t.csv"}])").ok());
    EXPECT_EQ(contentOf(target), "sequence,device,kind,session,first,second\n" + grown);
    EXPECT_EQ(namesIn(documents), (std::set<std::string>{"s.csv", "t.csv"}));
  }
}

// Keeps every read inside the reader until the test lets it go, then fails it.
class HeldReader : public kit::TVXNFCTagReader {
 public:
  void readTagWithParameters(std::shared_ptr<const kit::TVXNFCTagParameters>,
                             ReadHandler handler) override {
    inside.set_value();
    goOn.get_future().wait();
    handler(nullptr, 1);
  }
  void verifyDocumentSecurityObject(std::vector<std::uint8_t>, const std::string&,
                                    VerifyHandler handler) override {
    handler(false, 1);
  }
  std::promise<void> inside, goOn;
};

class HeldReaderKit : public standin::Environment {
 public:
  std::shared_ptr<kit::TVXNFCTagReader> newNFCTagReader() override { return reader; }
  const std::shared_ptr<HeldReader> reader = std::make_shared<HeldReader>();
};

// Background work of services other than the processor's, left when the services go: a block
// still queued behind busy workers, and a block waiting inside the kit. Once the services have
// gone, the queued block runs nothing and the kit's late result answers nothing; their going does
// not wait for the kit.
TEST(ServicesTeardown, BackgroundWorkOfTheServicesRunsAndAnswersNothingOnceTheyHaveGone) {
  for (const bool insideTheKit : {false, true}) {
    SCOPED_TRACE(insideTheKit ? "a read held inside the kit" : "a block queued behind others");
    HeldReaderKit kit;
    CountingDelivery delivery;
    auto services = std::make_unique<bridge::Services>(kit);
    std::promise<void> open;
    const std::shared_future<void> opened = open.get_future().share();
    if (insideTheKit) {
      bridge::tvxPGNFCReader& reader = services->nfcReader();
      reader.setDelegate(&delivery);
      reader.perform("readTag", std::make_shared<host::InvokedCommand>(
                                    host::InvokedCommand{{host::Value(host::Dictionary{})}, "R"}));
      kit.reader->inside.get_future().wait();
    } else {
      // Every worker of the global queue busy until the gate opens.
      std::atomic<int> busy = 0;
      for (int worker = 0; worker < standin::GlobalQueue::kThreadCount; ++worker) {
        kit.platform().globalQueue().async([&busy, opened] {
          ++busy;
          opened.wait();
        });
      }
      while (busy < standin::GlobalQueue::kThreadCount) std::this_thread::yield();
      const std::shared_ptr<kit::tvxQAFImage> image = kit.newImageWithImage(testPicture(6, 4));
      bridge::tvxImageArray& images = services->imageArray();
      images.addImageToDictionary(image);
      images.setDelegate(&delivery);
      images.perform("getImageSize", std::make_shared<host::InvokedCommand>(host::InvokedCommand{
                                         {host::Value(image->getImageID())}, "S"}));
    }

    // A deadline of the test's own, lest a going that waits for the kit hang it.
    auto gone = std::async(std::launch::async, [&] { services.reset(); });
    const bool wentAtOnce = gone.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    EXPECT_TRUE(wentAtOnce);
    if (insideTheKit) kit.reader->goOn.set_value();
    open.set_value();
    gone.wait();
    kit.stopThreads();
    EXPECT_EQ(delivery.answers, 0);
  }
}

// A kit call that stays inside the kit until the test lets it go.
class HeldCall {
 public:
  void stayInside() {
    inside_.set_value();
    goOn_.wait();
  }
  bool reached() { return reached_.wait_for(kNeverEnds) == std::future_status::ready; }
  void letGo() { letGo_.set_value(); }

 private:
  std::promise<void> inside_, letGo_;
  std::future<void> reached_ = inside_.get_future();
  std::shared_future<void> goOn_ = letGo_.get_future().share();
};

// Accepts every start at once and holds each quick analysis inside the kit. It may keep its
// delegate, as a kit thread does while it delivers a result, for the test to call.
class LateProcessor : public TakenStarts {
 public:
  using TakenStarts::TakenStarts;
  int doQuickAnalysis(std::shared_ptr<kit::tvxQAFImage>, bool) override {
    analysis.stayInside();
    return standin::kSuccess;
  }
  int doQuickAnalysis(std::shared_ptr<kit::tvxQAFImage>, bool,
                      std::shared_ptr<const kit::tvxQAFQuickAnalysisSettings>) override {
    analysis.stayInside();
    return standin::kSuccess;
  }
  void keepDelegate() { kept = listener().lock(); }
  HeldCall analysis;
  std::shared_ptr<kit::tvxQADDelegate> kept;

 private:
  int start(std::shared_ptr<kit::tvxQAFImage>, Configuration) override { return standin::kSuccess; }
};

// Keeps the delegate of each extraction it is given, as a kit thread does while it reports.
class KeptExtractor : public kit::tvxQAHServerExtractor {
 public:
  void setDelegate(std::weak_ptr<kit::TVXServerExtractorDelegate> delegate) override {
    delegate_ = std::move(delegate);
  }
  void extract(std::shared_ptr<const kit::TVXServerExtractionParameters>) override {
    kept = delegate_.lock();
  }
  void cancelExtraction() override {}
  std::shared_ptr<kit::TVXServerExtractorDelegate> kept;

 private:
  std::weak_ptr<kit::TVXServerExtractorDelegate> delegate_;
};

// Holds each extraction inside the kit, then reports that it found nothing.
class HeldQuickExtractor : public kit::TVXQuickExtractor {
 public:
  void processImage(std::shared_ptr<kit::tvxQAFImage>, Handler handler) override {
    extraction.stayInside();
    handler(std::nullopt, nullptr, std::nullopt);
  }
  HeldCall extraction;
};

class LateKit : public standin::Environment {
 public:
  kit::tvxQAGImageProcessor& imageProcessorInstance() override { return processor; }
  std::shared_ptr<kit::tvxQAHServerExtractor> newServerExtractor(
      std::shared_ptr<kit::TVXServerConnection>) override {
    return extractor;
  }
  std::shared_ptr<kit::TVXQuickExtractor> newQuickExtractor(
      std::shared_ptr<const kit::TVXQuickExtractionSettings>) override {
    return quickExtractor;
  }
  LateProcessor processor{*this};
  const std::shared_ptr<KeptExtractor> extractor = std::make_shared<KeptExtractor>();
  const std::shared_ptr<HeldQuickExtractor> quickExtractor = std::make_shared<HeldQuickExtractor>();
};

// The services over the kit, a stored image and a page that outlives them.
struct LateScene {
  void act(bridge::ActionTarget& target, std::string_view method, std::string_view arguments,
           const std::string& callbackId = "cb") {
    target.setDelegate(&page);
    target.perform(method, std::make_shared<host::InvokedCommand>(host::InvokedCommand{
                               std::move(*fromJson(arguments).asArray()), callbackId}));
  }
  void settle() { kit.standinPlatform().global().workers().drain(); }

  LateKit kit;
  CountingDelivery page;
  std::unique_ptr<bridge::Services> services = std::make_unique<bridge::Services>(kit);
  const std::string imageID = [this] {
    std::shared_ptr<kit::tvxQAFImage> picture = kit.newImageWithImage(testPicture(6, 4));
    services->imageArray().addImageToDictionary(picture);
    return picture->getImageID();
  }();
  // The arguments of an action on the image alone.
  const std::string image = "[\"" + imageID + "\"]";
};

// What the kit does for the services: `begin` leaves a call with the kit, either held inside it
// or with its handler or delegate kept; `callLate` makes the kit return or call it.
struct LateCall {
  const char* what;
  std::function<void(LateScene&)> begin, callLate;
};

const LateCall kLateCalls[] = {
    {"an image-out",
     [](LateScene& scene) {
       scene.act(scene.services->engines(), "addImageOutEventListener", "[]", "L");
       scene.act(scene.services->engines(), "processImage", scene.image);
       scene.settle();
       scene.kit.processor.keepDelegate();
     },
     [](LateScene& scene) {
       std::exchange(scene.kit.processor.kept, nullptr)
           ->imageOut(standin::kSuccess, "", scene.kit.newImageWithImage(testPicture(4, 4)));
     }},
    {"a quick analysis returning",
     [](LateScene& scene) {
       scene.act(scene.services->engines(), "doQuickAnalysis",
                 R"([{"imageID": ")" + scene.imageID + R"("}])");
       ASSERT_TRUE(scene.kit.processor.analysis.reached());
     },
     [](LateScene& scene) { scene.kit.processor.analysis.letGo(); }},
    {"a capture server's result",
     [](LateScene& scene) {
       scene.kit.scripts().thread.hold();
       scene.kit.scripts().captureServer.queue({});
       scene.act(scene.services->captureServer(), "createCaptureServer",
                 R"([{"serverUrl": "https://capture.test", "serverType": "SERVER_WBN"}])");
       scene.act(scene.services->captureServer(), "logout", "[]");
     },
     [](LateScene& scene) { scene.kit.scripts().thread.release(); }},
    {"a server extraction's report",
     [](LateScene& scene) {
       scene.act(scene.services->serverExtractor(), "createServerExtractor",
                 R"([{"serverUrl": "https://extract.test", "serverType": "SERVER_XELT"}])");
       scene.act(scene.services->serverExtractor(), "extractData",
                 R"([{"imageIDs": )" + scene.image + "}]");
     },
     [](LateScene& scene) {
       std::exchange(scene.kit.extractor->kept, nullptr)->extractionSucceded({'o', 'k'}, {});
     }},
    {"a project provider's answer",
     [](LateScene& scene) {
       scene.kit.scripts().thread.hold();
       scene.kit.scripts().serverProvider.queue({"7", std::nullopt});
       scene.act(scene.services->serverProjectProvider(), "createServerProjectProviderObject",
                 R"(["https://projects.test"])");
       scene.act(scene.services->serverProjectProvider(), "getHighestVersion",
                 R"([{"projectName": "p"}])");
     },
     [](LateScene& scene) { scene.kit.scripts().thread.release(); }},
    {"a quick extraction returning",
     [](LateScene& scene) {
       scene.act(scene.services->quickExtractor(), "addQuickExtractionListener", "[]", "Q");
       scene.act(scene.services->quickExtractor(), "quickExtract", scene.image);
       ASSERT_TRUE(scene.kit.quickExtractor->extraction.reached());
     },
     [](LateScene& scene) { scene.kit.quickExtractor->extraction.letGo(); }},
    {"a start let go with a cancel waiting for it",
     [](LateScene& scene) {
       // A run that has ended, whose delegate the kit keeps: the processor's service outlives the
       // services, and the next start, which stays queued, goes after them with the cancel that
       // waits for its answer.
       scene.act(scene.services->engines(), "processImage", scene.image);
       scene.settle();
       scene.kit.processor.keepDelegate();
       scene.kit.processor.kept->imageOut(standin::kSuccess, "", nullptr);
       scene.kit.standinPlatform().global().workers().setStepped(true);
       scene.act(scene.services->engines(), "processImage", scene.image, "B");
       scene.act(scene.services->engines(), "cancelImageProcess", "[]", "C");
     },
     [](LateScene& scene) {
       standin::WorkerThreads& workers = scene.kit.standinPlatform().global().workers();
       while (workers.step()) {
       }
       workers.setStepped(false);
       scene.kit.processor.kept.reset();
     }},
};

// The kit returns or calls its handlers after the services have gone: none of them answers the
// page, which outlives the services, or touches what has gone, and the services' going waits for
// none of them.
TEST(ServicesTeardown, LateKitCallsAnswerNothingOnceTheServicesHaveGone) {
  for (const LateCall& late : kLateCalls) {
    SCOPED_TRACE(late.what);
    LateScene scene;
    late.begin(scene);
    if (::testing::Test::HasFatalFailure()) return;
    const int heard = scene.page.answers;

    // A deadline of the test's own: a going that waits for the kit goes on once the kit returns.
    auto gone = std::async(std::launch::async, [&] { scene.services.reset(); });
    const bool wentAtOnce = gone.wait_for(kNeverEnds) == std::future_status::ready;
    EXPECT_TRUE(wentAtOnce) << "the services' going waits for the kit";
    late.callLate(scene);
    gone.wait();
    scene.kit.stopThreads();
    EXPECT_EQ(scene.page.answers, heard);
  }
}

}  // namespace
}  // namespace webshell::testing
