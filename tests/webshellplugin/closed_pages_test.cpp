// A page that its host closes while the shared services still work for it: what it left under way
// answers nothing once it has gone, its close waits for an answer on its way through it on another
// thread, a close from inside one of its answers goes on, and the next page is answered.
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "deadlines.h"
#include "taken_starts.h"
#include "test_host.h"
#include "webshellplugin/platform/path_holds.h"
#include "webshellplugin/standin/environment.h"
#include "webshellplugin/standin/error_codes.h"
#include "webshellplugin/standin/thread_role.h"

namespace webshell::testing {
namespace {

// Accepts every start and keeps it inside the kit: the only results are those the test sends.
class StartsKeptInside : public TakenStarts {
 public:
  using TakenStarts::TakenStarts;
  // An image-out from a thread of the kit's: a success with its output, or a failure.
  void deliver(std::shared_ptr<kit::tvxQAFImage> output, int status = standin::kSuccess) {
    std::thread([&] {
      const standin::ThreadRoleScope role(standin::ThreadRole::Kit);
      if (const auto delegate = listener().lock())
        delegate->imageOut(status, "", std::move(output));
    }).join();
  }

 private:
  int start(std::shared_ptr<kit::tvxQAFImage>, Configuration) override { return standin::kSuccess; }
};

class KeepingKit : public standin::Environment {
 public:
  kit::tvxQAGImageProcessor& imageProcessorInstance() override { return processor; }
  StartsKeptInside processor{*this};
};

// A second page beside the host's own: a dispatcher of its own over the host's services and
// controls, answering into a delegate that the test keeps beyond it.
struct Page {
  explicit Page(TestHost& host)
      : host(host),
        plugin(std::make_unique<plugin::tvxPlugin>(delegate, host.plugin().webView(),
                                                   host.services(), host.controls())) {}
  bool call(std::string_view action, std::string_view arguments, const std::string& callbackId) {
    return host.call(*plugin, action, arguments, callbackId);
  }
  // Registers the image-out listener "L" and starts a processing "A" that the kit keeps.
  void startAProcessing() {
    call("qagImageProcessorAddImageOutEventListener", "[]", "L");
    call("qagProcessImage", "[\"" + host.storePicture(testPicture(8, 6)) + "\"]", "A");
    host.settle();
    ASSERT_EQ(delegate.answersFor("A").size(), 1u);
    ASSERT_TRUE(delegate.answersFor("A")[0].ok());
  }

  TestHost& host;
  RecordingDelegate delegate;
  std::unique_ptr<plugin::tvxPlugin> plugin;
};

// Holds a path as another writer would, until `release`.
class HeldPath {
 public:
  explicit HeldPath(const std::string& path) {
    platform::whenPathFree(
        path, [this](platform::PathHold hold) { hold_ = std::move(hold); }, [](platform::Block) {});
  }
  void release() { hold_.release(); }

 private:
  platform::PathHold hold_;
};

// Holds the threads that reach it until the test opens it.
class Gate {
 public:
  void passThrough() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
  }
  void waitUntilReached() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return reached_; });
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false, open_ = false;
};

// Whether the thread sleeps, as one waiting for a lock or a condition does.
bool sleeping(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t end = line.rfind(')');
  return end != std::string::npos && end + 2 < line.size() && line[end + 2] == 'S';
}

// A processing held inside the kit, whose result is a success or a failure, or a file write
// waiting for a path another writer holds, that ends after its page has gone: the closed page's
// delegate hears nothing more, and the host's own page is answered, also by the service that the
// closed page used last once it has acted on it.
TEST(ClosedPages, WorkLeftUnderWayAnswersNothingOnceItsPageHasGone) {
  struct Left {
    const char* what;
    bool processing;
    int status;  // of the processing's result
  };
  for (const Left& left :
       {Left{"a processing held inside the kit", true, standin::kSuccess},
        Left{"a processing held inside the kit that fails", true, standin::kProcessingCancelled},
        Left{"a write waiting its turn", false, standin::kSuccess}}) {
    SCOPED_TRACE(left.what);
    const bool processing = left.processing;
    auto owned = std::make_unique<KeepingKit>();
    StartsKeptInside& processor = owned->processor;
    TestHost host(std::move(owned));
    Page page(host);
    const std::string path = host.documents() + "/w.png";
    std::optional<HeldPath> held;
    if (processing) {
      page.startAProcessing();
    } else {
      held.emplace(path);
      const std::string imageID = host.storePicture(testPicture(8, 6));
      page.call("qafImageWriteToFile",
                R"([{"imageID": ")" + imageID + R"(", "filePath": "w.png"}])", "W");
      host.settle();
      ASSERT_TRUE(page.delegate.answersFor("W").empty());
      ASSERT_EQ(platform::writersWaitingFor(path), 1u);
    }
    const std::size_t heard = page.delegate.answers().size();

    page.plugin.reset();
    if (processing) {
      processor.deliver(host.kit().newImageWithImage(testPicture(4, 4)), left.status);
    } else {
      held->release();
    }
    host.settle();
    EXPECT_EQ(page.delegate.answers().size(), heard);
    EXPECT_TRUE(host.answer("qafGetTotalImages").ok());
    if (processing) {
      EXPECT_TRUE(host.answer("qagImageProcessorAddImageOutEventListener", "[]", "L2").ok());
      processor.deliver(host.kit().newImageWithImage(testPicture(4, 4)));
      ASSERT_EQ(host.answersFor("L2").size(), 2u);
      EXPECT_EQ(host.answersFor("L2")[1].at("eventType"), host::Value("eventRaised"));
    }
    EXPECT_EQ(page.delegate.answers().size(), heard);
  }
}

// The host closes the page while the page's image-out is inside the host's delivery on a kit
// thread: the close returns only once that delivery has ended, and the delivery reaches the page.
TEST(ClosedPages, AClosingPageWaitsForTheAnswerOnItsWayThroughIt) {
  auto owned = std::make_unique<KeepingKit>();
  StartsKeptInside& processor = owned->processor;
  TestHost host(std::move(owned));
  Page page(host);
  page.startAProcessing();
  Gate gate;
  page.delegate.onDelivery("L", [&] { gate.passThrough(); });
  std::thread kitThread(
      [&] { processor.deliver(host.kit().newImageWithImage(testPicture(4, 4))); });
  endsOrFails([&] { gate.waitUntilReached(); }, "the image-out never reaches the host's delivery");

  bridge::DelegateRef probe;
  probe.set(page.plugin.get());
  std::atomic<pid_t> closing = 0;
  std::atomic<bool> closed = false;
  std::thread closer([&] {
    closing = static_cast<pid_t>(::syscall(SYS_gettid));
    page.plugin.reset();
    closed = true;
  });
  // Once the close has begun the page reads as gone; then it waits, or it has returned.
  endsOrFails(
      [&] {
        while (probe.get() || !closing) std::this_thread::yield();
        while (!closed && !sleeping(closing)) std::this_thread::yield();
      },
      "the close neither waits nor returns");
  EXPECT_FALSE(closed);
  gate.open();
  endsOrFails(
      [&] {
        kitThread.join();
        closer.join();
      },
      "the close or the delivery never ends once the delivery has gone on");
  EXPECT_TRUE(closed);
  ASSERT_EQ(page.delegate.answersFor("L").size(), 2u);
  EXPECT_EQ(page.delegate.answersFor("L")[1].at("eventType"), host::Value("eventRaised"));
}

// A host that closes the page as it hears one of its answers, on the main queue or on a kit
// thread, goes on at once; the answer reaches the page and nothing after it does.
TEST(ClosedPages, AHostMayCloseThePageFromInsideItsAnswer) {
  for (const bool onAKitThread : {false, true}) {
    SCOPED_TRACE(onAKitThread ? "an image-out on a kit thread" : "an answer on the main queue");
    auto owned = std::make_unique<KeepingKit>();
    StartsKeptInside& processor = owned->processor;
    TestHost host(std::move(owned));
    Page page(host);
    page.startAProcessing();
    const std::string closingAnswer = onAKitThread ? "L" : "R";
    page.delegate.onDelivery(closingAnswer, [&] { page.plugin.reset(); });
    const std::size_t before = page.delegate.answersFor(closingAnswer).size();
    endsOrFails(
        [&] {
          if (onAKitThread) {
            processor.deliver(host.kit().newImageWithImage(testPicture(4, 4)));
          } else {
            // This listener's removal is answered through the main queue.
            page.call("qagImageProcessorRemoveProcessProgressListener", "[]", "R");
            host.settle();
          }
        },
        "the close from inside the answer waits for that answer");
    EXPECT_EQ(page.plugin, nullptr);
    EXPECT_EQ(page.delegate.answersFor(closingAnswer).size(), before + 1);
    const std::size_t heard = page.delegate.answers().size();
    processor.deliver(host.kit().newImageWithImage(testPicture(4, 4)));
    host.settle();
    EXPECT_EQ(page.delegate.answers().size(), heard);
    EXPECT_TRUE(host.answer("qafGetTotalImages").ok());
  }
}

}  // namespace
}  // namespace webshell::testing
