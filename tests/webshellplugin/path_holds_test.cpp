// The writers' queue for a path: which spellings are one path, how the next writer is handed on
// when a hold goes, and what happens when its dispatch throws or its queue drops it. Every order
// is forced by holds the test keeps and queues it steps or stops, never by a time.
#include "webshellplugin/platform/path_holds.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "file_lookup_steps.h"
#include "folder_contents.h"
#include "test_host.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/bridge/helper_methods.h"
#include "webshellplugin/standin/worker_threads.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;
using platform::Block;
using platform::PathHold;

// Only a fault makes a wait last this long; it then fails the test rather than hanging it.
constexpr auto kGiveUp = std::chrono::seconds(20);
constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";

// A dispatch whose blocks wait until the test runs them.
struct HeldBlocks {
  std::vector<Block> blocks;
  platform::PathDispatch dispatch() {
    return [this](Block block) { blocks.push_back(std::move(block)); };
  }
  void runAll() {
    std::vector<Block> taken;
    taken.swap(blocks);
    for (Block& block : taken) block();
  }
};

// Takes the path's hold, which is free, and keeps it until the test lets it go.
std::optional<PathHold> holdFree(const std::string& path) {
  std::optional<PathHold> kept;
  platform::whenPathFree(path, [&](PathHold hold) { kept.emplace(std::move(hold)); }, {});
  EXPECT_TRUE(kept && kept->held()) << path << " is held already";
  return kept;
}

TEST(PathHolds, AFileNamedInAnyWayWaitsForItsWriterAndAnotherFileDoesNot) {
  test_support::TempFolder folder;
  const std::string file = folder.path() + "/a/p.png";
  writeFile(file, "old");
  fs::create_symlink("a/p.png", folder.path() + "/link.png");
  fs::create_symlink("a", folder.path() + "/folder");
  const std::string spellings[] = {
      "a//p.png", "a/./p.png", "a/../a/p.png", "link.png", "folder/p.png", "folder/../a/p.png",
  };
  for (const std::string& spelling : spellings) {
    SCOPED_TRACE(spelling);
    std::optional<PathHold> first = holdFree(file);
    HeldBlocks dispatch;
    bool ran = false;
    platform::whenPathFree(
        folder.path() + "/" + spelling, [&](PathHold hold) { ran = hold.held(); },
        dispatch.dispatch());
    EXPECT_FALSE(ran);
    EXPECT_EQ(platform::writersWaitingFor(file), 1u);
    first.reset();
    ASSERT_EQ(dispatch.blocks.size(), 1u);
    EXPECT_FALSE(ran);
    dispatch.runAll();
    EXPECT_TRUE(ran);
    EXPECT_EQ(platform::writersWaitingFor(file), 0u);
  }
  // Another file of the folder, and the folder's link, are other paths.
  std::optional<PathHold> first = holdFree(file);
  for (const std::string other : {"a/q.png", "folder"}) {
    std::optional<PathHold> second = holdFree(folder.path() + "/" + other);
    EXPECT_TRUE(second && second->held()) << other;
  }
}

// The stand-in's global queue, stepped, stands in for the platform's: a block runs only when the
// test steps it, so a writer run inside the release shows.
TEST(PathHolds, TheNextWriterIsPostedToTheGlobalQueueAndItsFailureIsAnswered) {
  TestHost host;
  standin::WorkerThreads& global = host.platform().global().workers();
  global.setStepped(true);
  const std::string file = host.documents() + "/p.png";
  std::optional<PathHold> first;
  bridge::tvxHelperMethods::runWhenPathFree(host.services(), file,
                                            [&](PathHold hold) { first.emplace(std::move(hold)); });
  ASSERT_TRUE(first && first->held());

  const std::thread::id test = std::this_thread::get_id();
  std::optional<std::thread::id> ranOn;
  std::vector<std::string> failures;
  bridge::tvxHelperMethods::runWhenPathFree(
      host.services(), file, [&](PathHold) { ranOn = std::this_thread::get_id(); },
      [&](const std::string& reason) { failures.push_back("first: " + reason); });
  bridge::tvxHelperMethods::runWhenPathFree(
      host.services(), file, [](PathHold) { throw std::runtime_error("torn"); },
      [&](const std::string& reason) { failures.push_back("second: " + reason); });
  bool thirdRan = false;
  bridge::tvxHelperMethods::runWhenPathFree(host.services(), file,
                                            [&](PathHold) { thirdRan = true; });
  EXPECT_EQ(platform::writersWaitingFor(file), 3u);

  first.reset();
  EXPECT_FALSE(ranOn) << "run inside the release";
  EXPECT_EQ(global.pending(), 1u);
  ASSERT_TRUE(global.step());
  EXPECT_EQ(ranOn, test);  // stepped on this thread, as a block of the queue
  ASSERT_TRUE(global.step());
  EXPECT_EQ(failures, std::vector<std::string>{"second: torn"});
  EXPECT_FALSE(thirdRan);
  ASSERT_TRUE(global.step());
  EXPECT_TRUE(thirdRan);
  EXPECT_FALSE(global.step());
  EXPECT_EQ(platform::writersWaitingFor(file), 0u);
  global.setStepped(false);
}

struct ThrownKind {
  const char* name;
  std::function<void()> raise;
};

// A release is made in a destructor: whatever the dispatch throws must end there.
TEST(PathHolds, ADispatchThatThrowsDropsItsWriterAndServesTheNext) {
  test_support::TempFolder folder;
  const std::string file = folder.path() + "/p.png";
  const ThrownKind kinds[] = {
      {"a standard exception", [] { throw std::runtime_error("queue full"); }},
      {"an exception of another type", [] { throw 42; }},
  };
  for (const ThrownKind& kind : kinds) {
    SCOPED_TRACE(kind.name);
    const int owner = 0;
    std::optional<PathHold> first = holdFree(file);
    bool droppedRan = false;
    platform::whenPathFree(
        file, [&](PathHold) { droppedRan = true; }, [&](Block) { kind.raise(); }, &owner);
    HeldBlocks dispatch;
    bool nextRan = false;
    platform::whenPathFree(
        file, [&](PathHold hold) { nextRan = hold.held(); }, dispatch.dispatch());
    first.reset();
    ASSERT_EQ(dispatch.blocks.size(), 1u);
    dispatch.runAll();
    EXPECT_FALSE(droppedRan);
    EXPECT_TRUE(nextRan);
    EXPECT_EQ(platform::writersWaitingFor(file), 0u);
    // The dispatch that threw has ended: its owner's writers can be dropped.
    std::promise<void> dropped;
    std::future<void> done = dropped.get_future();
    std::thread dropping([&] {
      platform::dropWritersOf(&owner);
      dropped.set_value();
    });
    if (done.wait_for(kGiveUp) != std::future_status::ready) {
      dropping.detach();
      FAIL() << "dropping the writers of the owner whose dispatch threw hangs";
    }
    dropping.join();
  }
}

// Whether the thread sleeps, on a lock or a condition: its state in /proc.
bool sleeps(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t name = text.rfind(')');
  return name != std::string::npos && name + 2 < text.size() && text[name + 2] == 'S';
}

// An owner's writer is being handed to its dispatch, which stops at a latch: dropping the owner's
// writers on another thread returns only once the dispatch has, so that nothing of the owner's
// runs after it has gone. The latch opens once the dropping thread sleeps, or has returned.
TEST(PathHolds, DroppingAnOwnersWritersWaitsForTheirDispatchUnderWay) {
  test_support::TempFolder folder;
  const std::string file = folder.path() + "/p.png";
  const int owner = 0;
  auto first = std::make_shared<std::optional<PathHold>>(holdFree(file));
  std::promise<void> entered, latch;
  std::shared_future<void> opening = latch.get_future().share();
  platform::whenPathFree(
      file, [](PathHold) {},
      [&](Block) {
        entered.set_value();
        opening.wait();
      },
      &owner);
  std::thread releasing([first] { first->reset(); });
  entered.get_future().wait();

  std::atomic<pid_t> dropper = 0;
  std::atomic<bool> opened = false, returned = false;
  bool returnedWhileShut = false;
  std::thread dropping([&] {
    dropper = ::gettid();
    platform::dropWritersOf(&owner);
    returnedWhileShut = !opened;
    returned = true;
  });
  while (!returned && (dropper == 0 || !sleeps(dropper))) std::this_thread::yield();
  opened = true;
  latch.set_value();
  dropping.join();
  releasing.join();
  EXPECT_FALSE(returnedWhileShut);
  EXPECT_TRUE(holdFree(file));
}

// Where on the stack each writer's work went: its address of a local as it was run or dropped.
struct StackDepths {
  std::vector<std::uintptr_t> seen;
  void note() {
    volatile char here = 0;
    seen.push_back(reinterpret_cast<std::uintptr_t>(&here));
  }
  std::uintptr_t spread() const {
    const auto [low, high] = std::minmax_element(seen.begin(), seen.end());
    return *high - *low;
  }
};

// Notes the depth at which it goes, with the work that holds it.
struct DropWitness {
  StackDepths* depths;
  explicit DropWitness(StackDepths* into) : depths(into) {}
  DropWitness(const DropWitness&) = delete;
  ~DropWitness() { depths->note(); }
};

// Each writer's hold, dropped with its block or let go by its work, hands the path to the next:
// the stack must not grow with the queue, which a handing-on inside the release would make it
// do, by a frame or more for each writer.
TEST(PathHolds, ThousandsOfWritersRunOrDroppedByTheirQueueLeaveTheStackAsItWas) {
  constexpr int kWriters = 20000;
  constexpr std::uintptr_t kFewFrames = 4096;
  test_support::TempFolder folder;
  const std::string file = folder.path() + "/p.png";
  for (const bool stopped : {true, false}) {
    SCOPED_TRACE(stopped ? "the queue is stopped" : "the queue runs them");
    standin::WorkerThreads queue(standin::ThreadRole::GlobalQueue, 1);
    if (stopped) {
      queue.stop();
    } else {
      queue.setStepped(true);
    }
    std::optional<PathHold> first = holdFree(file);
    StackDepths dropped, ran;
    for (int writer = 0; writer < kWriters; ++writer) {
      auto witness = std::make_shared<DropWitness>(&dropped);
      platform::whenPathFree(
          file,
          [&ran, witness](PathHold) mutable {
            ran.note();
            witness.reset();
          },
          [&queue](Block block) { queue.post(std::move(block)); });
    }
    ASSERT_EQ(platform::writersWaitingFor(file), static_cast<std::size_t>(kWriters));
    first.reset();
    while (queue.step()) {
    }
    ASSERT_EQ(dropped.seen.size(), static_cast<std::size_t>(kWriters));
    EXPECT_EQ(ran.seen.size(), stopped ? 0u : static_cast<std::size_t>(kWriters));
    EXPECT_LT(dropped.spread(), kFewFrames);
    if (!stopped) {
      EXPECT_LT(ran.spread(), kFewFrames);
    }
    EXPECT_EQ(platform::writersWaitingFor(file), 0u);
    EXPECT_TRUE(holdFree(file));
  }
}

// Posts, as its thread ends, once the queue has run every block and its thread has left them.
struct PostsAsItsThreadEnds {
  std::function<void()> post;
  ~PostsAsItsThreadEnds() { post(); }
};

// A block posted as a queue's last thread ends is dropped by `stop`; its hold hands the path to a
// writer that posts to the same queue, which drops that one in turn. Dropped under the queue's
// lock, the second post would wait for the lock its own thread holds.
TEST(PathHolds, AQueueStoppingDropsAHoldThatPostsToItWithoutHanging) {
  test_support::TempFolder folder;
  const std::string file = folder.path() + "/p.png";
  // Left unfreed should `stop` hang, since its thread then never ends.
  auto* queue = new standin::WorkerThreads(standin::ThreadRole::GlobalQueue, 1);
  auto kept = std::make_shared<PathHold>(*holdFree(file));
  bool laterRan = false;
  platform::whenPathFree(
      file, [&](PathHold) { laterRan = true; },
      [queue](Block block) { queue->post(std::move(block)); });
  queue->post([queue, kept] {
    thread_local std::optional<PostsAsItsThreadEnds> atEnd;
    atEnd.emplace(PostsAsItsThreadEnds{[queue, kept] { queue->post([kept] {}); }});
  });
  queue->drain();
  kept.reset();

  std::promise<void> stopped;
  std::future<void> done = stopped.get_future();
  std::thread stopping([queue, &stopped] {
    queue->stop();
    stopped.set_value();
  });
  if (done.wait_for(kGiveUp) != std::future_status::ready) {
    stopping.detach();
    FAIL() << "the queue's stop hangs";
  }
  stopping.join();
  delete queue;
  EXPECT_FALSE(laterRan);
  EXPECT_EQ(platform::writersWaitingFor(file), 0u);
  EXPECT_TRUE(holdFree(file));
}

std::string writeArguments(const std::string& imageID, const std::string& relative) {
  return toJson(host::Value(host::Array{host::Value(
      host::Dictionary{{"imageID", host::Value(imageID)}, {"filePath", host::Value(relative)}})}));
}

// A link leads to its target, and so does a chain of links, each of which is followed as one link
// is: a write through it waits behind the target's writer as a write that names the target does.
// A link to nothing stays refused, also once the target has gone.
TEST(PathHolds, AWriteThroughLinksToAHeldTargetWaitsItsTurn) {
  for (int links = 1; links <= 3; ++links) {
    SCOPED_TRACE(std::to_string(links) + " links");
    TestHost host;
    const std::string target = host.documents() + "/t.png";
    writeFile(target, "before");
    std::set<std::string> names{"t.png", "dead.png"};
    std::string head = "t.png";
    for (int link = 1; link <= links; ++link) {
      const std::string name = "l" + std::to_string(link) + ".png";
      fs::create_symlink(head, host.documents() + "/" + name);
      names.insert(name);
      head = name;
    }
    fs::create_symlink("none.png", host.documents() + "/dead.png");
    std::optional<PathHold> writer = holdFree(target);

    host.call("qafImageWriteToFile", writeArguments(host.storePicture(testPicture(6, 4)), head),
              "through");
    host.settle();
    EXPECT_TRUE(host.answersFor("through").empty());
    EXPECT_EQ(platform::writersWaitingFor(target), 1u);
    const Answer refused =
        host.answer("qafImageWriteToFile",
                    writeArguments(host.storePicture(testPicture(6, 4)), "dead.png"), "dead");
    EXPECT_FALSE(refused.ok());
    EXPECT_EQ(refused.message, host::Value(kParametersIncorrect));

    EXPECT_EQ(contentOf(target), "before");
    writer.reset();  // the writer lets go, and the next writer goes on
    host.settle();
    ASSERT_EQ(host.answersFor("through").size(), 1u);
    EXPECT_TRUE(host.answersFor("through")[0].ok());
    const std::string written = contentOf(target);
    EXPECT_NE(written, "before");
    EXPECT_NE(written, "(none)");
    EXPECT_EQ(fs::read_symlink(host.documents() + "/l1.png"), "t.png");
    EXPECT_EQ(namesIn(host.documents()), names);

    fs::remove(target);
    const Answer gone = host.answer(
        "qafImageWriteToFile", writeArguments(host.storePicture(testPicture(6, 4)), head), "gone");
    EXPECT_EQ(gone.message, host::Value(kParametersIncorrect));
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
  }
}

// A place is the writer's from the moment it is taken: what the writer asks to do in it runs in
// the turn, whether the turn came first or the asking did, and the writer behind it is served only
// after; a place that goes unfinished, or whose owner's writers are dropped, lets its turn pass
// with nothing done.
TEST(PathHolds, APlaceServesItsWritersFinishInItsTurnWhicheverComesFirst) {
  test_support::TempFolder folder;
  const std::string path = folder.path() + "/p.png";
  HeldBlocks blocks;
  const auto freeNow = [&] { return holdFree(path).has_value(); };

  {
    SCOPED_TRACE("the turn before the finish");
    platform::PathPlace place(path, blocks.dispatch());
    std::vector<std::string> done;
    platform::whenPathFree(
        path, [&](PathHold) { done.push_back("behind"); }, blocks.dispatch());
    place.finish([&](PathHold& hold) { done.push_back("finish at " + hold.path()); });
    EXPECT_EQ(done, std::vector<std::string>{"finish at " + path});
    blocks.runAll();
    EXPECT_EQ(done, (std::vector<std::string>{"finish at " + path, "behind"}));
    EXPECT_TRUE(freeNow());
  }
  {
    SCOPED_TRACE("the finish before the turn");
    std::optional<PathHold> other = holdFree(path);
    platform::PathPlace place(path, blocks.dispatch());
    bool finished = false;
    place.finish([&](PathHold& hold) { finished = hold.held(); });
    EXPECT_FALSE(finished);
    other.reset();
    EXPECT_FALSE(finished);
    blocks.runAll();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(freeNow());
  }
  {
    SCOPED_TRACE("dropped unfinished");
    std::optional<PathHold> other = holdFree(path);
    { const platform::PathPlace waiting(path, blocks.dispatch()); }
    { const platform::PathPlace granted; }
    other.reset();
    blocks.runAll();
    EXPECT_TRUE(freeNow());
    { const platform::PathPlace granted(path, blocks.dispatch()); }
    EXPECT_TRUE(freeNow());
  }
  {
    SCOPED_TRACE("the owner's writers dropped");
    const int owner = 0;
    std::optional<PathHold> other = holdFree(path);
    platform::PathPlace place(path, blocks.dispatch(), &owner);
    bool finished = false;
    place.finish([&](PathHold&) { finished = true; });
    platform::dropWritersOf(&owner);
    other.reset();
    blocks.runAll();
    EXPECT_FALSE(finished);
    EXPECT_TRUE(freeNow());
  }
}

}  // namespace
}  // namespace webshell::testing
