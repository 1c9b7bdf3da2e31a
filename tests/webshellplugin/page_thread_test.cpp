// The page's thread never waits: with the kit kept inside one of its calls, every action the page
// sends after it returns at once and is answered once the kit lets go. Also a kit that waits
// inside its calls for the main queue, a host that acts inside the delivery of an answer, starts
// that would hold the global queue's workers, and services that go while starts are under way.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "deadlines.h"
#include "output_bench.h"
#include "taken_starts.h"
#include "test_host.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/bridge/engines/engines.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/plugin/action_table.h"
#include "webshellplugin/standin/error_codes.h"

namespace webshell::testing {
namespace {

using std::chrono::steady_clock;

// Far longer than any action takes to take its places, under a sanitizer on a busy machine too,
// and far shorter than the gates hold the kit.
constexpr auto kAtOnce = std::chrono::seconds(1);

// A kit call that queues a block on the main queue and waits for it to run, as a kit that hands
// work to the main thread does.
class MainQueueWait {
 public:
  explicit MainQueueWait(platform::DispatchQueue& main) : main_(main) {}
  void arm() { armed_ = true; }
  void inKit() {
    if (!armed_.exchange(false)) return;
    auto ran = std::make_shared<std::promise<void>>();
    std::future<void> done = ran->get_future();
    main_.async([ran] { ran->set_value(); });
    inside_.set_value();
    ranInTime_ = done.wait_for(kNeverEnds) == std::future_status::ready;
    returned_.set_value();
  }
  bool waitInside() { return reached_.wait_for(kNeverEnds) == std::future_status::ready; }
  bool returned() { return left_.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
  bool ranInTime() const { return ranInTime_; }

 private:
  platform::DispatchQueue& main_;
  std::atomic<bool> armed_ = false;
  std::promise<void> inside_, returned_;
  std::future<void> reached_ = inside_.get_future(), left_ = returned_.get_future();
  std::atomic<bool> ranInTime_ = false;
};

// While armed, each of the images' ID and file getters, inside the kit, has the page ask for the
// store's IDs from another thread, and tells whether that call was answered at once: it is not
// where the store holds its view across the getter.
class GetterProbe {
 public:
  void arm(TestHost& host) {
    host_ = &host;
    armed_.store(true, std::memory_order_release);
  }
  void inGetter() {
    if (!armed_.load(std::memory_order_acquire) || probing) return;
    probing = true;
    std::future<void> asked = std::async(
        std::launch::async, [host = host_] { host->call("qafGetImageIds", "[]", "probe"); });
    const bool atOnce = asked.wait_for(kAtOnce) == std::future_status::ready;
    probing = false;
    std::lock_guard lock(mutex_);
    late_ += atOnce ? 0 : 1;
    asked_.push_back(std::move(asked));
  }
  // Disarms, waits for the calls still under way, and answers how many were late.
  int late() {
    armed_.store(false);
    std::lock_guard lock(mutex_);
    for (std::future<void>& asked : asked_) asked.wait();
    return late_;
  }

 private:
  static inline thread_local bool probing = false;
  std::atomic<bool> armed_ = false;
  TestHost* host_ = nullptr;
  std::mutex mutex_;
  std::vector<std::future<void>> asked_;
  int late_ = 0;
};

// A working image whose every file call, its bitmap's clearing and its encoding into the buffer
// too, passes a gate of its own, and may wait there for the main queue.
class HeldImage : public GatedImage {
 public:
  HeldImage(std::string imageID, platform::ImageCodec& codec, platform::PlatformImage bitmap,
            platform::DispatchQueue& main, GetterProbe& probe)
      : GatedImage(std::move(imageID), codec, std::move(bitmap)), mainWait(main), probe_(probe) {}
  std::string getImageID() const override {
    probe_.inGetter();
    return GatedImage::getImageID();
  }
  std::optional<std::string> getFilePath() const override {
    probe_.inGetter();
    return GatedImage::getFilePath();
  }
  int specifyFilePath(const std::string& absolutePath) override {
    if (refusesPaths) return standin::kInvalidParameter;
    return GatedImage::specifyFilePath(absolutePath);
  }
  int imageWriteToFile() override {
    mainWait.inKit();
    return GatedImage::imageWriteToFile();
  }
  int imageReadFromFile() override {
    mainWait.inKit();
    return GatedImage::imageReadFromFile();
  }
  int deleteFile() override {
    mainWait.inKit();
    return GatedImage::deleteFile();
  }
  int getImageSize() override {
    mainWait.inKit();
    return GatedImage::getImageSize();
  }
  int clearImageBitmap() override {
    clear.pass();
    mainWait.inKit();
    return GatedImage::clearImageBitmap();
  }
  int imageWriteToFileBuffer() override {
    buffer.pass();
    mainWait.inKit();
    return GatedImage::imageWriteToFileBuffer();
  }
  Gate clear, buffer;
  MainQueueWait mainWait;
  std::atomic<bool> refusesPaths = false;

 private:
  GetterProbe& probe_;
};

// The telling processor, whose quick analyses pass a gate too.
class HeldProcessor : public TellingProcessor {
 public:
  using TellingProcessor::TellingProcessor;
  int doQuickAnalysis(std::shared_ptr<kit::tvxQAFImage> image, bool generate) override {
    analysis.pass();
    return TellingProcessor::doQuickAnalysis(std::move(image), generate);
  }
  int doQuickAnalysis(std::shared_ptr<kit::tvxQAFImage> image, bool generate,
                      std::shared_ptr<const kit::tvxQAFQuickAnalysisSettings> settings) override {
    analysis.pass();
    return TellingProcessor::doQuickAnalysis(std::move(image), generate, std::move(settings));
  }
  Gate analysis;
  // Tells the listener a result with the given image, on the calling thread.
  void tell(int status, std::shared_ptr<kit::tvxQAFImage> image) {
    if (const auto delegate = listener().lock()) delegate->imageOut(status, "", std::move(image));
  }
};

class HeldKit : public RecordingImagesKit<HeldImage, HeldProcessor> {
 public:
  GetterProbe probe;

 protected:
  std::shared_ptr<HeldImage> makeImage(platform::PlatformImage picture) override {
    return std::make_shared<HeldImage>(platform().uuids().make(), platform().codec(),
                                       std::move(picture), standinPlatform().main(), probe);
  }
};

// A host over the held kit with an image-out listener, and the actions it sends, each timed on
// the page's thread.
class Page {
 public:
  Page() : host_(std::make_unique<HeldKit>()) {
    EXPECT_TRUE(host_.answer("qagImageProcessorAddImageOutEventListener", "[]", "L").ok());
    held = store(10);
    other = store(11);
  }
  std::string store(int width) { return host_.storePicture(testPicture(width, 4)); }

  TestHost& host() { return host_; }
  HeldKit& kit() { return static_cast<HeldKit&>(host_.kit()); }
  HeldImage& image(const std::string& imageID) { return kit().image(imageID); }

  // Sends the action; fails the test unless the call returned at once.
  std::string send(const std::string& action, const std::string& arguments) {
    const std::string callback = action + " " + std::to_string(++calls_);
    const auto before = steady_clock::now();
    host_.call(action, arguments, callback);
    const auto took = steady_clock::now() - before;
    EXPECT_LT(took, kAtOnce) << action << " " << arguments << " held the page's thread for "
                             << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                             << " ms";
    sent_.push_back(callback);
    return callback;
  }
  std::string onImage(const std::string& action, const std::string& imageID) {
    return send(action, "[\"" + imageID + "\"]");
  }
  // Every action sent so far answered once, but a cancel, which has no answer of its own.
  void expectEachAnswered() {
    for (const std::string& callback : sent_) {
      if (callback.starts_with("qagCancelImageProcess")) continue;
      EXPECT_EQ(host_.answersFor(callback).size(), 1u) << callback;
    }
  }
  // Pumps the main queue, as the host's main loop does, until every action sent is answered.
  bool pumpUntilAnswered() {
    const auto giveUp = steady_clock::now() + kNeverEnds;
    for (;;) {
      host_.platform().main().pump();
      bool all = true;
      for (const std::string& callback : sent_)
        all = all && (callback.starts_with("qagCancelImageProcess") ||
                      !host_.answersFor(callback).empty());
      if (all) return true;
      if (steady_clock::now() > giveUp) return false;
      std::this_thread::yield();
    }
  }

  std::string held, other;

 private:
  TestHost host_;
  std::vector<std::string> sent_;
  int calls_ = 0;
};

std::string writeArguments(const std::string& imageID, const std::string& path) {
  return R"([{"imageID": ")" + imageID + R"(", "filePath": ")" + path + R"("}])";
}
std::string setArguments(const std::string& imageID, const std::string& key,
                         const std::string& value) {
  return R"([{"imageID": ")" + imageID + R"(", ")" + key + R"(": ")" + value + R"("}])";
}

// The page's actions sent while the kit is kept inside a call for the held image: each of the
// image's own, the other image's, the store's, and the processor's options.
void sendBehind(Page& page) {
  const std::string& held = page.held;
  page.onImage("qafGetImageProperties", held);
  page.send("qafSetImageProperties", setArguments(held, "tag", "behind"));
  page.send("qafSetImageProperties", setArguments(held, "filePath", "t/given.png"));
  page.onImage("qafGetImageProperties", held);
  page.onImage("qafGetImageSize", held);
  page.onImage("qafGetImageAsBlob", held);
  page.onImage("qafGetImageToBase64", held);
  page.onImage("qafImageReadFromFile", held);
  page.onImage("qafClearimageBitMap", held);
  page.onImage("qafDeleteFileFromDisk", held);
  page.send("qafImageWriteToFile", writeArguments(held, "t/again.png"));
  page.onImage("qafGetImageProperties", page.other);
  page.onImage("qafGetImageAsBlob", page.other);
  page.send("qafGetTotalImages", "[]");
  page.send("qafGetImageIds", "[]");
  page.send("qagSpecifyProcessedImageFilePath", "[\"t/out.png\"]");
  page.send("qagImageProcessorSetOptions",
            R"([{"ProcessedImage": {"representation": "IMAGE_REP_FILE"}}])");
  page.send("qafRemoveImages", "[[\"" + page.other + "\"]]");
  page.send("qafRemoveAllImages", "[]");
  page.send("qafGetTotalImages", "[]");
  page.send("qafGetImageIds", "[]");
  page.onImage("qafGetImageProperties", held);
}

// One kit call kept inside by its gate: the action that reaches it, and the gate.
struct HeldCall {
  const char* what;
  std::function<Gate&(Page&)> gate;
  std::function<void(Page&)> send;
};

const HeldCall kHeldCalls[] = {
    {"an image write", [](Page& page) -> Gate& { return page.image(page.held).write; },
     [](Page& page) { page.send("qafImageWriteToFile", writeArguments(page.held, "t/a.png")); }},
    {"a write's path", [](Page& page) -> Gate& { return page.image(page.held).name; },
     [](Page& page) { page.send("qafImageWriteToFile", writeArguments(page.held, "t/a.png")); }},
    {"a read from the file", [](Page& page) -> Gate& { return page.image(page.held).read; },
     [](Page& page) { page.onImage("qafImageReadFromFile", page.held); }},
    {"a delete", [](Page& page) -> Gate& { return page.image(page.held).remove; },
     [](Page& page) { page.onImage("qafDeleteFileFromDisk", page.held); }},
    {"a size query", [](Page& page) -> Gate& { return page.image(page.held).size; },
     [](Page& page) { page.onImage("qafGetImageSize", page.held); }},
    {"a bitmap's clearing", [](Page& page) -> Gate& { return page.image(page.held).clear; },
     [](Page& page) { page.onImage("qafClearimageBitMap", page.held); }},
    {"an export's encoding", [](Page& page) -> Gate& { return page.image(page.held).buffer; },
     [](Page& page) { page.onImage("qafGetImageAsBlob", page.held); }},
    {"a processing start",
     [](Page& page) -> Gate& {
       return page.kit().processor.gate(page.kit().processor.plan({.name = "held"}));
     },
     [](Page& page) { page.onImage("qagProcessImage", page.held); }},
    {"a quick analysis", [](Page& page) -> Gate& { return page.kit().processor.analysis; },
     [](Page& page) {
       page.send("qagImageProcessorDoQuickAnalysis", R"([{"imageID": ")" + page.held + R"("}])");
     }},
    {"a quick analysis with settings",
     [](Page& page) -> Gate& { return page.kit().processor.analysis; },
     [](Page& page) {
       page.send("qagImageProcessorDoQuickAnalysisWithSettings",
                 R"([{"imageID": ")" + page.held + R"(", "settings": {"blurThreshold": 3}}])");
     }},
};

// Keeps the kit inside each of the held calls in turn, sends `behind` meanwhile, on the page's
// thread, and lets the kit go; what the actions queued then runs to its end.
void behindEachHeldCall(const std::function<void(Page&)>& behind, bool eachAnswered) {
  for (const HeldCall& call : kHeldCalls) {
    SCOPED_TRACE(std::string("the kit keeps ") + call.what);
    Page page;
    Gate& gate = call.gate(page);
    gate.arm();
    call.send(page);
    ASSERT_TRUE(gate.waitInside()) << "the call never reached the kit";
    behind(page);
    EXPECT_TRUE(gate.inside());
    gate.open();
    page.host().settle();
    if (eachAnswered) page.expectEachAnswered();
  }
}

// A start behind the held one is refused as busy by the kit, as one kit at a time does.
void planBusyStart(Page& page) {
  page.kit().processor.plan({.name = "behind", .answer = standin::kProcessorBusy});
}

TEST(PageThread, EveryActionReturnsAtOnceWhileTheKitIsKeptInsideACall) {
  behindEachHeldCall(
      [](Page& page) {
        planBusyStart(page);
        sendBehind(page);
        page.onImage("qagProcessImage", page.held);
      },
      true);
}

// Every action of the dispatcher's table, sent with an argument of each kind that names the held
// image (some of which answer nothing, or keep their callback), returns at once.
TEST(PageThread, EveryActionOfTheTableReturnsAtOnceWhileTheKitIsKeptInsideACall) {
  behindEachHeldCall(
      [](Page& page) {
        const std::string held = "\"" + page.held + "\"";
        const std::string arguments[] = {"[]", "[" + held + "]", "[[" + held + "]]",
                                         R"([{"imageID": )" + held + "}]", "[7]"};
        for (const plugin::ActionRow& row : plugin::actionTable()) {
          planBusyStart(page);
          for (const std::string& argument : arguments)
            page.send(std::string(row.action), argument);
        }
      },
      false);
}

// A count and the IDs sent behind a removal of all, while the kit keeps a write of one of its
// images, are answered at once as that removal leaves the store: empty.
TEST(PageThread, ACountBehindARemovalOfAllIsAnsweredAtOnceAsThatRemovalLeavesTheStore) {
  Page page;
  page.image(page.held).write.arm();
  page.send("qafImageWriteToFile", writeArguments(page.held, "t/a.png"));
  ASSERT_TRUE(page.image(page.held).write.waitInside());
  page.send("qafRemoveAllImages", "[]");
  const std::string count = page.send("qafGetTotalImages", "[]");
  const std::string ids = page.send("qafGetImageIds", "[]");
  const std::string properties = page.onImage("qafGetImageProperties", page.held);
  ASSERT_EQ(page.host().answersFor(count).size(), 1u);
  EXPECT_EQ(page.host().answersFor(count)[0].message, host::Value(0));
  ASSERT_EQ(page.host().answersFor(ids).size(), 1u);
  EXPECT_EQ(page.host().answersFor(ids)[0].message, host::Value(host::Array{}));
  ASSERT_EQ(page.host().answersFor(properties).size(), 1u);
  EXPECT_EQ(page.host().answersFor(properties)[0].message,
            host::Value("The image id you have sent is not valid."));
  page.image(page.held).write.open();
  page.host().settle();
  page.expectEachAnswered();
}

// A kit that, inside an image call or a start, queues a block on the main queue and waits for
// it: the page's later actions return at once, and the host's main loop runs the block.
TEST(PageThread, AKitThatWaitsInsideItsCallsForTheMainQueueMeetsNoDeadlock) {
  struct Case {
    const char* what;
    std::function<MainQueueWait&(Page&)> wait;
    std::function<void(Page&)> send;
  };
  std::vector<Case> cases;
  for (const HeldCall& call : kHeldCalls) {
    if (std::string(call.what).find("processing") != std::string::npos ||
        std::string(call.what).find("analysis") != std::string::npos ||
        std::string(call.what).find("path") != std::string::npos)
      continue;
    cases.push_back({call.what,
                     [](Page& page) -> MainQueueWait& { return page.image(page.held).mainWait; },
                     call.send});
  }
  auto startWait = std::make_shared<std::unique_ptr<MainQueueWait>>();
  cases.push_back({"a processing start",
                   [startWait](Page& page) -> MainQueueWait& {
                     *startWait = std::make_unique<MainQueueWait>(page.host().platform().main());
                     MainQueueWait* wait = startWait->get();
                     page.kit().processor.plan(
                         {.name = "waits", .inside = [wait](std::size_t) { wait->inKit(); }});
                     return *wait;
                   },
                   [](Page& page) { page.onImage("qagProcessImage", page.held); }});
  for (const Case& held : cases) {
    SCOPED_TRACE(std::string("the kit waits for the main queue inside ") + held.what);
    Page page;
    MainQueueWait& wait = held.wait(page);
    wait.arm();
    held.send(page);
    ASSERT_TRUE(wait.waitInside()) << "the call never reached the kit";
    planBusyStart(page);
    page.onImage("qafGetImageProperties", page.held);
    page.send("qafSetImageProperties", setArguments(page.held, "tag", "behind"));
    page.send("qafGetTotalImages", "[]");
    page.send("qagSpecifyProcessedImageFilePath", "[\"t/out.png\"]");
    page.onImage("qagProcessImage", page.held);
    EXPECT_TRUE(page.pumpUntilAnswered()) << "an action is never answered";
    EXPECT_TRUE(wait.ranInTime()) << "the kit's block on the main queue never ran";
    page.host().settle();
    page.expectEachAnswered();
  }
}

// A host that, inside the delivery of an image's answer, asks for that image's properties and
// changes one: both are answered there, on the delivering thread, without waiting for
// themselves.
TEST(PageThread, AHostThatAsksInsideTheDeliveryOfAnImagesAnswerIsAnsweredThere) {
  for (const char* action : {"qafGetImageSize", "qafImageWriteToFile", "qafImageReadFromFile"}) {
    SCOPED_TRACE(action);
    Page page;
    const std::string first = std::string(action) + " 1";
    std::atomic<bool> answeredInside = false;
    page.host().delegate().onDelivery(first, [&] {
      page.host().call("qafGetImageProperties", "[\"" + page.held + "\"]", "inside");
      page.host().call("qafSetImageProperties", setArguments(page.held, "tag", "inside"),
                       "inside change");
      answeredInside = page.host().answersFor("inside").size() == 1 &&
                       page.host().answersFor("inside change").size() == 1;
    });
    if (std::string(action) == "qafImageWriteToFile")
      page.send(action, writeArguments(page.held, "t/a.png"));
    else
      page.onImage(action, page.held);
    endsOrFails(
        [&] {
          ASSERT_TRUE(page.host().delegate().waitFor("inside", 1));
          ASSERT_TRUE(page.host().delegate().waitFor("inside change", 1));
          // The delivering thread records the image's own answer once the host's step is over,
          // so the step's verdict is read only after it.
          ASSERT_TRUE(page.host().delegate().waitFor(first, 1));
        },
        "a properties call inside the delivery of the image's answer waits for itself");
    EXPECT_TRUE(answeredInside) << "not answered on the delivering thread, at once";
    page.host().settle();
    page.expectEachAnswered();
  }
}

// A change that names no stored image is refused, and a host that acts inside that refusal's
// delivery is answered there too: the refusal goes with nothing of the store held.
TEST(PageThread, AHostThatAsksInsideTheDeliveryOfARefusedChangeIsAnsweredThere) {
  Page page;
  page.host().delegate().onDelivery("refused", [&] {
    page.host().call("qafGetImageIds", "[]", "inside");
    page.host().call("qafSetImageProperties", setArguments(page.held, "tag", "inside"),
                     "inside change");
  });
  endsOrFails(
      [&] {
        page.host().call("qafSetImageProperties", setArguments("no such image", "tag", "t"),
                         "refused");
      },
      "a host that acts inside the delivery of a refused change waits for itself");
  ASSERT_EQ(page.host().answersFor("refused").size(), 1u);
  EXPECT_EQ(page.host().answersFor("refused")[0].message,
            host::Value("The image id you have sent is not valid."));
  EXPECT_EQ(page.host().answersFor("inside").size(), 1u);
  EXPECT_EQ(page.host().answersFor("inside change").size(), 1u);
  page.host().settle();
}

// The store asks the kit's image for its ID and its file before it takes its view, never inside
// it: while such a getter is inside the kit, on whatever thread, the page's IDs are answered at
// once. Each case reaches the view after a kit call in the image's turn.
TEST(PageThread, AnImageGetterInsideTheKitKeepsNoActionOfThePageWaiting) {
  struct Case {
    const char* what;
    std::function<void(Page&)> before;  // unprobed
    std::function<void(Page&)> send;
  };
  const Case cases[] = {
      {"a change whose path the kit refuses",
       [](Page& page) { page.image(page.held).refusesPaths = true; },
       [](Page& page) {
         page.send("qafSetImageProperties", setArguments(page.held, "filePath", "t/given.png"));
       }},
      {"a read of the image's file", nullptr,
       [](Page& page) {
         page.send("qafImageWriteToFile", writeArguments(page.held, "t/a.png"));
         page.onImage("qafImageReadFromFile", page.held);
       }},
      {"a delete of the image's file", nullptr,
       [](Page& page) {
         page.send("qafImageWriteToFile", writeArguments(page.held, "t/a.png"));
         page.onImage("qafDeleteFileFromDisk", page.held);
       }},
      {"a write behind a write that failed",
       [](Page& page) { page.image(page.held).failsPartWay = true; },
       [](Page& page) {
         page.send("qafImageWriteToFile", writeArguments(page.held, "t/a.png"));
         page.send("qafImageWriteToFile", writeArguments(page.held, "t/b.png"));
       }},
      {"a write behind a read that made the named path the image's file",
       [](Page& page) {
         page.send("qafImageWriteToFile", writeArguments(page.other, "t/named.png"));
         page.host().settle();
         page.send("qafSetImageProperties", setArguments(page.held, "filePath", "t/named.png"));
         page.host().settle();
       },
       [](Page& page) {
         Gate& read = page.image(page.held).read;
         read.arm();
         page.onImage("qafImageReadFromFile", page.held);
         ASSERT_TRUE(read.waitInside());
         page.send("qafImageWriteToFile", writeArguments(page.held, "t/written.png"));
         read.open();
       }},
  };
  for (const Case& probed : cases) {
    SCOPED_TRACE(probed.what);
    Page page;
    if (probed.before) probed.before(page);
    page.kit().probe.arm(page.host());
    probed.send(page);
    endsOrFails([&] { page.host().settle(); }, "the page's actions are never all answered");
    EXPECT_EQ(page.kit().probe.late(), 0) << "the store's view was held across a getter";
    page.expectEachAnswered();
  }
}

// A result whose image the kit is slow to tell the file of: the page's changes of the output and
// a start sent meanwhile return at once.
class SlowlyNamedImage : public standin::Image {
 public:
  using Image::Image;
  std::optional<std::string> getFilePath() const override {
    gate.pass();
    return Image::getFilePath();
  }
  mutable Gate gate;
};

TEST(PageThread, AResultWhoseFileTheKitIsSlowToTellHoldsNoChangeOfTheOutput) {
  Page page;
  const auto image = std::make_shared<SlowlyNamedImage>(
      "slowly named", page.kit().platform().codec(), testPicture(6, 4));
  page.kit().processor.plan({.name = "under way"});
  page.onImage("qagProcessImage", page.held);
  page.host().settle();
  image->gate.arm();
  std::thread kit([&] {
    const standin::ThreadRoleScope role(standin::ThreadRole::Kit);
    page.kit().processor.tell(standin::kSuccess, image);
  });
  ASSERT_TRUE(image->gate.waitInside());
  page.send("qagSpecifyProcessedImageFilePath", "[\"t/out.png\"]");
  page.send("qagImageProcessorSetOptions",
            R"([{"ProcessedImage": {"representation": "IMAGE_REP_FILE"}}])");
  planBusyStart(page);
  page.onImage("qagProcessImage", page.held);
  EXPECT_TRUE(image->gate.inside());
  image->gate.open();
  kit.join();
  page.host().settle();
  page.expectEachAnswered();
}

// Changes of one image sent at once from two threads, as a host acting inside deliveries may send
// them: whichever the store took first, the image ends as the properties read after both said,
// and the kit's image with it.
TEST(PageThread, ChangesSentAtOnceFromTwoThreadsEndAsTheReadAfterThemSaid) {
  Page page;
  for (int round = 0; round < 200; ++round) {
    std::promise<void> go;
    std::shared_future<void> started = go.get_future().share();
    const auto change = [&](const std::string& tag) {
      return std::thread([&page, started, tag] {
        started.wait();
        page.host().call("qafSetImageProperties", setArguments(page.held, "tag", tag), tag);
      });
    };
    const std::string first = "first " + std::to_string(round);
    const std::string second = "second " + std::to_string(round);
    std::thread one = change(first), two = change(second);
    go.set_value();
    one.join();
    two.join();
    const auto tag = [&] {
      page.host().call("qafGetImageProperties", "[\"" + page.held + "\"]", "read");
      const std::vector<Answer> answers = page.host().answersFor("read");
      return answers.empty() ? std::string() : *answers.back().at("tag").asString();
    };
    const std::string heard = tag();
    ASSERT_TRUE(heard == first || heard == second) << heard;
    page.host().settle();
    ASSERT_EQ(tag(), heard) << "round " << round;
    ASSERT_EQ(page.image(page.held).imageTag(), heard) << "round " << round;
  }
}

// With the global queue's three workers, starts that come while one is inside the kit go to the
// kit as they come: they hold no worker waiting for it, and another image's export and
// properties are answered meanwhile.
TEST(PageThread, StartsBehindAStartInsideTheKitHoldNoWorkerWaitingForIt) {
  Page page;
  HeldProcessor& processor = page.kit().processor;
  Gate& first = processor.gate(processor.plan({.name = "inside"}));
  first.arm();
  page.onImage("qagProcessImage", page.held);
  ASSERT_TRUE(first.waitInside());
  std::vector<std::string> starts;
  for (int start = 0; start < 4; ++start) {
    processor.plan({.name = "behind " + std::to_string(start), .answer = standin::kProcessorBusy});
    starts.push_back(page.onImage("qagProcessImage", page.held));
  }
  const std::string blob = page.onImage("qafGetImageAsBlob", page.other);
  const std::string properties = page.onImage("qafGetImageProperties", page.other);
  EXPECT_TRUE(page.host().delegate().waitFor(blob, 1)) << "the export waits for the start";
  EXPECT_TRUE(page.host().delegate().waitFor(properties, 1));
  for (const std::string& start : starts)
    EXPECT_TRUE(page.host().delegate().waitFor(start, 1)) << start << " waits for the first";
  EXPECT_TRUE(first.inside());
  first.open();
  page.host().settle();
  page.expectEachAnswered();
}

// Holds the first start inside the kit until the test lets it go, and refuses the others as busy.
class FirstStartHeld : public TakenStarts {
 public:
  using TakenStarts::TakenStarts;
  Gate gate;

 private:
  int start(std::shared_ptr<kit::tvxQAFImage>, Configuration) override {
    if (starts_++ > 0) return standin::kProcessorBusy;
    gate.pass();
    return standin::kSuccess;
  }
  std::atomic<int> starts_ = 0;
};

class FirstStartKit : public standin::Environment {
 public:
  kit::tvxQAGImageProcessor& imageProcessorInstance() override { return processor; }
  FirstStartHeld processor{*this};
};

class SilentDelivery : public bridge::tvxPluginProtocol {
 public:
  void sendSuccessCallBack(host::Value, const bridge::CallbackId&) override {}
  void sendFailureCallBack(host::Value, const bridge::CallbackId&) override {}
};

// The services go while one start is inside the kit and others have yet to reach it: their going
// waits for neither.
TEST(PageThread, TheServicesGoWithoutWaitingForStartsThatHaveNotReachedTheKit) {
  test_support::TempFolder folder;
  const std::string documents = folder.path() + "/Documents";
  std::filesystem::create_directories(documents);
  std::filesystem::create_directories(folder.path() + "/tmp");
  FirstStartKit kit;
  kit.platform().paths().setRoots({documents, folder.path() + "/App.app",
                                   folder.path() + "/App.app/resources", folder.path(),
                                   folder.path() + "/tmp"});
  kit.processor.gate.arm();
  SilentDelivery delivery;
  auto services = std::make_unique<bridge::Services>(kit);
  const std::shared_ptr<kit::tvxQAFImage> image = kit.newImageWithImage(testPicture(6, 4));
  services->imageArray().addImageToDictionary(image);
  bridge::tvxPGEngines& engines = services->engines();
  engines.setDelegate(&delivery);
  const auto start = [&](const char* callback) {
    engines.perform("processImage", std::make_shared<host::InvokedCommand>(host::InvokedCommand{
                                        {host::Value(image->getImageID())}, callback}));
  };
  start("inside");
  ASSERT_TRUE(kit.processor.gate.waitInside());
  start("behind");
  start("behind too");
  auto gone = std::async(std::launch::async, [&] { services.reset(); });
  EXPECT_EQ(gone.wait_for(kNeverEnds), std::future_status::ready)
      << "the services' going waits for the starts behind the one inside the kit";
  kit.processor.gate.open();
  gone.wait();
  kit.stopThreads();
}

}  // namespace
}  // namespace webshell::testing
