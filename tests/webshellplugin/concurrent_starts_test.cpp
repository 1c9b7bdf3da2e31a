// Starts that go to the kit as they come, each from its own block: the page's changes of the
// output, a later start and the services' going wait for no start inside the kit, a kit that waits
// inside a start for the main queue meets no wait of the plugin's, and a writer that needs a
// private name where none can be had is refused before the kit is handed any path.
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "deadlines.h"
#include "taken_starts.h"
#include "test_host.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/bridge/engines/engines.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/kit/enums.h"
#include "webshellplugin/standin/app_statistics.h"
#include "webshellplugin/standin/environment.h"
#include "webshellplugin/standin/error_codes.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

// Keeps every start inside the kit until the test lets them all go, then accepts it. The first
// start may run a step of the test's own inside, before it waits.
class HeldStarts : public TakenStarts {
 public:
  using TakenStarts::TakenStarts;

  // Whether `count` starts have come inside by the deadline.
  bool waitInside(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kNeverEnds, [&] { return inside_ >= count; });
  }
  void letGo() {
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  std::function<void()> firstInside;

 private:
  int start(std::shared_ptr<kit::tvxQAFImage>, Configuration) override {
    bool first = false;
    {
      std::lock_guard lock(mutex_);
      first = inside_++ == 0;
      changed_.notify_all();
    }
    if (first && firstInside) firstInside();
    std::unique_lock lock(mutex_);
    const bool letGo = changed_.wait_for(lock, kNeverEnds, [&] { return !held_; });
    EXPECT_TRUE(letGo) << "a start kept inside the kit was never let go";
    return standin::kSuccess;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  int inside_ = 0;
  bool held_ = true;
};

class HeldStartsKit : public standin::Environment {
 public:
  kit::tvxQAGImageProcessor& imageProcessorInstance() override { return processor; }
  HeldStarts processor{*this};
};

// A host over the kit in `place`, its folders laid out first, processing into files.
std::unique_ptr<TestHost> hostIn(const test_support::TempFolder& place,
                                 std::unique_ptr<standin::Environment> kit) {
  fs::create_directories(place.path() + "/Documents");
  fs::create_directories(place.path() + "/tmp");
  return fileOutputHost(std::move(kit), place.path());
}

std::string imageArgument(TestHost& host) {
  return "[\"" + host.storePicture(testPicture(6, 4)) + "\"]";
}

// While A is inside the kit the page names another file and another representation, each answered
// at once on its own thread, and a start B goes to the kit beside A.
TEST(ConcurrentStarts, NoActionOfThePageWaitsForAStartInsideTheKit) {
  test_support::TempFolder place;
  auto owned = std::make_unique<HeldStartsKit>();
  HeldStarts& kit = owned->processor;
  const std::unique_ptr<TestHost> host = hostIn(place, std::move(owned));
  ASSERT_TRUE(host->answer("qagSpecifyProcessedImageFilePath", R"(["out/p.png"])", "p").ok());
  const std::string input = imageArgument(*host);
  host->call("qagProcessImage", input, "A");
  ASSERT_TRUE(kit.waitInside(1));

  endsOrFails(
      [&] {
        host->call("qagSpecifyProcessedImageFilePath", R"(["out/q.png"])", "q");
        host->call("qagImageProcessorSetOptions",
                   R"([{"ProcessedImage": {"representation": "IMAGE_REP_BOTH"},
                        "BasicSettingsProfile": {}}])",
                   "options");
      },
      "a change of the output waited for the start inside the kit");
  for (const char* change : {"q", "options"}) {
    ASSERT_EQ(host->answersFor(change).size(), 1u) << change;
    EXPECT_TRUE(host->answersFor(change).at(0).ok()) << change;
  }
  host->call("qagGetProcessedImageFilePath", "[]", "path");
  ASSERT_EQ(host->answersFor("path").size(), 1u);
  EXPECT_EQ(host->answersFor("path").at(0).message, host::Value("out/q.png"));
  host->call("qagProcessImage", input, "B");
  EXPECT_TRUE(kit.waitInside(2)) << "the second start waited for the first's call";
  EXPECT_TRUE(host->answersFor("A").empty());

  kit.letGo();
  ASSERT_TRUE(host->delegate().waitFor("A", 1));
  ASSERT_TRUE(host->delegate().waitFor("B", 1));
  EXPECT_TRUE(host->answersFor("A").at(0).ok());
  EXPECT_TRUE(host->answersFor("B").at(0).ok());
  host->settle(false);
}

// The kit's start queues a block on the main queue and waits for it to run, while the page, on the
// main thread, changes the output: the change is answered, the main queue runs the kit's block, and
// the start returns.
TEST(ConcurrentStarts, AKitThatWaitsInsideItsStartForTheMainQueueMeetsNoWaitOfThePlugins) {
  test_support::TempFolder place;
  auto owned = std::make_unique<HeldStartsKit>();
  HeldStarts& kit = owned->processor;
  standin::Platform& platform = owned->standinPlatform();
  std::promise<void> mainRan;
  std::future<void> ran = mainRan.get_future();
  kit.firstInside = [&] {
    platform.main().async([&] { mainRan.set_value(); });
    EXPECT_EQ(ran.wait_for(kNeverEnds), std::future_status::ready)
        << "the main queue never ran the kit's block";
    kit.letGo();
  };
  const std::unique_ptr<TestHost> host = hostIn(place, std::move(owned));
  ASSERT_TRUE(host->answer("qagSpecifyProcessedImageFilePath", R"(["out/p.png"])", "p").ok());
  host->call("qagProcessImage", imageArgument(*host), "A");
  ASSERT_TRUE(kit.waitInside(1));
  endsOrFails(
      [&] {
        host->call("qagSpecifyProcessedImageFilePath", R"(["out/q.png"])", "q");
        // The host's main loop, as it goes on after the page's call.
        while (ran.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
          platform.main().pump();
      },
      "the page's thread and the kit's start wait for each other");
  ASSERT_EQ(host->answersFor("q").size(), 1u);
  EXPECT_TRUE(host->answersFor("q").at(0).ok());
  ASSERT_TRUE(host->delegate().waitFor("A", 1));
  EXPECT_TRUE(host->answersFor("A").at(0).ok());
}

// Records what reaches the page.
class RecordingDelivery : public bridge::tvxPluginProtocol {
 public:
  void sendSuccessCallBack(host::Value, const bridge::CallbackId& id) override { add(id); }
  void sendFailureCallBack(host::Value, const bridge::CallbackId& id) override { add(id); }
  std::size_t answers() {
    std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  void add(const bridge::CallbackId&) {
    std::lock_guard lock(mutex_);
    ++answers_;
  }
  std::mutex mutex_;
  std::size_t answers_ = 0;
};

// Two starts are inside the kit as the services go: the going waits for neither, and as the kit
// lets them go they answer nothing.
TEST(ConcurrentStarts, TheServicesGoWithoutWaitingForTheStartsInsideTheKit) {
  test_support::TempFolder folder;
  const std::string documents = folder.path() + "/Documents";
  fs::create_directories(documents);
  fs::create_directories(folder.path() + "/tmp");
  HeldStartsKit kit;
  kit.platform().paths().setRoots({documents, folder.path() + "/App.app",
                                   folder.path() + "/App.app/resources", folder.path(),
                                   folder.path() + "/tmp"});
  kit.processor.setProcessedImageRepresentation(kit::IMAGE_REP_FILE);
  RecordingDelivery delivery;
  auto services = std::make_unique<bridge::Services>(kit);
  bridge::tvxPGEngines& engines = services->engines();
  engines.setDelegate(&delivery);
  const auto command = [](host::Value argument, const std::string& callback) {
    return std::make_shared<host::InvokedCommand>(
        host::InvokedCommand{{std::move(argument)}, callback});
  };
  engines.perform("specifyProcessedImageFilePath", command(host::Value("p.png"), "p"));
  ASSERT_EQ(delivery.answers(), 1u);
  const std::shared_ptr<kit::tvxQAFImage> image = kit.newImageWithImage(testPicture(6, 4));
  services->imageArray().addImageToDictionary(image);
  engines.perform("processImage", command(host::Value(image->getImageID()), "A"));
  ASSERT_TRUE(kit.processor.waitInside(1));
  engines.perform("processImage", command(host::Value(image->getImageID()), "B"));
  EXPECT_TRUE(kit.processor.waitInside(2)) << "the second start waited for the first's call";

  auto gone = std::async(std::launch::async, [&] { services.reset(); });
  EXPECT_EQ(gone.wait_for(kNeverEnds), std::future_status::ready)
      << "the services' going waited for a start";
  kit.processor.letGo();
  gone.wait();
  kit.stopThreads();
  EXPECT_EQ(delivery.answers(), 1u);
  EXPECT_TRUE(fs::is_empty(documents));
}

// A processor that takes an empty output path as a default of its own and writes there; and a
// statistics recorder that exports at whatever path it is given, an empty one at a default.
class DefaultingProcessor : public TakenStarts {
 public:
  using TakenStarts::TakenStarts;
  int specifyProcessedImageFilePath(const std::string& path) override {
    std::lock_guard lock(mutex_);
    handed.push_back(path);
    return standin::kSuccess;
  }
  std::vector<std::string> handed;

 private:
  int start(std::shared_ptr<kit::tvxQAFImage>, Configuration) override {
    std::lock_guard lock(mutex_);
    ++starts;
    return standin::kSuccess;
  }

 public:
  int starts = 0;

 private:
  std::mutex mutex_;
};

class DefaultingStatistics : public standin::AppStatistics {
 public:
  int exportWithFormat(const std::string& path, int) override {
    exported.push_back(path);
    return standin::kSuccess;
  }
  std::vector<std::string> exported;
};

class DefaultingKit : public standin::Environment {
 public:
  kit::tvxQAGImageProcessor& imageProcessorInstance() override { return processor; }
  kit::tvxQAMAppStatistics& appStatisticsInstance() override { return statistics; }
  DefaultingProcessor processor{*this};
  DefaultingStatistics statistics;
};

// With the temporary folder inside Documents, no private name can be had: a start into the named
// file and an export are each refused with the write failure's dictionary, the kit is handed no
// path for either, and nothing is written. A start into a bitmap still goes to the kit.
TEST(ConcurrentStarts, AWriterWithNoPrivateNameIsRefusedBeforeTheKitIsHandedAnyPath) {
  test_support::TempFolder place;
  const std::string documents = place.path() + "/Documents";
  auto owned = std::make_unique<DefaultingKit>();
  DefaultingKit& kit = *owned;
  owned->platform().paths().setRoots(
      {documents, place.path(), place.path(), place.path(), documents + "/tmp"});
  fs::create_directories(documents + "/tmp");
  TestHost host(std::move(owned));
  host.kit().platform().paths().setRoots(
      {documents, host.bundle(), host.resources(), host.privateVar(), documents + "/tmp"});
  ASSERT_FALSE(host.services().writersFolder().usable());
  EXPECT_TRUE(host.answer("qagImageProcessorSetOptions",
                          R"([{"ProcessedImage": {"representation": "IMAGE_REP_FILE"},
                               "BasicSettingsProfile": {}}])")
                  .ok());
  EXPECT_TRUE(host.answer("qagSpecifyProcessedImageFilePath", R"(["out.jpg"])", "name").ok());
  EXPECT_EQ(host.answer("qagGetProcessedImageFilePath", "[]", "path").message,
            host::Value("out.jpg"));

  const std::string input = imageArgument(host);
  const Answer refused = host.answer("qagProcessImage", input, "start");
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(toJson(refused.message), toJson(writeFailure(host)));
  EXPECT_EQ(kit.processor.starts, 0);
  EXPECT_FALSE(host.services().engines().isProcessing());

  const Answer exported =
      host.answer("qamAppStatsExport", R"([{"filePath": "stats.sql", "format": "SQL"}])", "export");
  EXPECT_FALSE(exported.ok());
  EXPECT_EQ(toJson(exported.message), toJson(writeFailure(host)));
  EXPECT_TRUE(kit.statistics.exported.empty());

  EXPECT_TRUE(host.answer("qagImageProcessorSetOptions",
                          R"([{"ProcessedImage": {"representation": "IMAGE_REP_BITMAP"},
                               "BasicSettingsProfile": {}}])")
                  .ok());
  EXPECT_TRUE(host.answer("qagProcessImage", input, "bitmap").ok());
  EXPECT_EQ(kit.processor.starts, 1);
  EXPECT_TRUE(kit.processor.handed.empty()) << "the kit was handed " << kit.processor.handed[0];
  EXPECT_FALSE(fs::exists(documents + "/out.jpg"));
  EXPECT_FALSE(fs::exists(documents + "/stats.sql"));
}

}  // namespace
}  // namespace webshell::testing
