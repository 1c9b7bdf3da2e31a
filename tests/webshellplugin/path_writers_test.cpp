// Writers that meet on one path: the image write, the processed output, the statistics export and
// the store's own writes, over kits that the test holds inside their writes and then lets end as
// it chooses. Every order is forced by a held kit, never by a time.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "file_writers.h"
#include "folder_contents.h"
#include "named_values.h"
#include "taken_starts.h"
#include "test_host.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/kit/enums.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/platform/path_holds.h"
#include "webshellplugin/standin/app_statistics.h"
#include "webshellplugin/standin/environment.h"
#include "webshellplugin/standin/error_codes.h"
#include "webshellplugin/standin/image.h"
#include "webshellplugin/standin/image_processor.h"
#include "webshellplugin/standin/queues.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

// Only a fault makes a wait last this long; it then fails the test rather than hanging it.
constexpr auto kGiveUp = std::chrono::seconds(20);
constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";

// How a writer's kit ends its write.
enum class End { Success, FailsBefore, FailsAfterPart, FailsAfterAll };

constexpr Named<End> kEndNames[] = {
    {End::Success, "succeeds"},
    {End::FailsBefore, "fails before writing"},
    {End::FailsAfterPart, "fails after part"},
    {End::FailsAfterAll, "fails after all"},
};

const char* nameOf(End end) { return nameIn(kEndNames, end); }

// One kit write that the test holds: the kit arrives, the test lets it go, and it writes at the
// path as its end says and answers. `atArrival` runs on the kit's thread as it arrives.
class HeldWrite {
 public:
  HeldWrite(std::string content, End end, bool tearsOnFailure = true)
      : content_(std::move(content)), end_(end), tears_(tearsOnFailure) {}

  int write(const std::string& path) {
    foundEmpty = !fs::exists(fs::symlink_status(path));
    if (atArrival) atArrival();
    arrived_.set_value();
    if (released_.get_future().wait_for(kGiveUp) != std::future_status::ready) return -1;
    if (end_ == End::Success || (tears_ && end_ == End::FailsAfterAll)) writeFile(path, content_);
    if (tears_ && end_ == End::FailsAfterPart) writeFile(path, content_.substr(0, 3));
    return end_ == End::Success ? standin::kSuccess : standin::kFileWriteFailed;
  }
  bool waitUntilArrived() { return arrival_.wait_for(kGiveUp) == std::future_status::ready; }
  void release() {
    std::call_once(releasing_, [&] { released_.set_value(); });
  }

  std::function<void()> atArrival;
  bool foundEmpty = false;

 private:
  const std::string content_;
  const End end_;
  const bool tears_;  // a recorder's failed write leaves its file as it was
  std::promise<void> arrived_, released_;
  std::once_flag releasing_;
  std::shared_future<void> arrival_ = arrived_.get_future().share();
};

using Held = std::shared_ptr<HeldWrite>;

// Held writes taken by the kit in the order its calls come.
class HeldQueue {
 public:
  void push(Held held) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(held));
  }
  Held next() {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return nullptr;
    Held held = queue_.front();
    queue_.pop_front();
    return held;
  }

 private:
  std::mutex mutex_;
  std::deque<Held> queue_;
};

class HeldImage : public standin::Image {
 public:
  HeldImage(std::string imageID, platform::ImageCodec& codec, Held held)
      : Image(std::move(imageID), codec, testPicture(6, 4)), held_(std::move(held)) {}
  int specifyFilePath(const std::string& absolutePath) override {
    path_ = absolutePath;
    return refusesPath ? standin::kInvalidParameter : Image::specifyFilePath(absolutePath);
  }
  int imageWriteToFile() override { return held_ ? held_->write(path_) : standin::kSuccess; }
  bool refusesPath = false;

 private:
  Held held_;
  std::string path_;
};

// A processed output that names the file the kit wrote it at, as the kit's file outputs do, so
// that the plugin can tell which of two runs under way it is.
class WrittenOutput : public standin::Image {
 public:
  WrittenOutput(std::string imageID, platform::ImageCodec& codec, std::string path)
      : Image(std::move(imageID), codec, testPicture(6, 4)), path_(std::move(path)) {}
  std::optional<std::string> getFilePath() const override {
    std::lock_guard lock(mutex_);
    return path_;
  }
  int specifyFilePath(const std::string& absolutePath) override {
    {
      std::lock_guard lock(mutex_);
      path_ = absolutePath;
    }
    return Image::specifyFilePath(absolutePath);
  }

 private:
  mutable std::mutex mutex_;
  std::string path_;
};

// The stand-in processor, but for starts given a held write: the write runs on a thread of the
// kit's, begun inside the start, once the writes of the starts before it have ended, as a kit that
// takes a start while it works does, and its end is delivered as the image-out, whose output names
// the file written. A start may
// also be held inside the call, before the stand-in takes its settings, as a kit that reads the
// picture first does. Starts sent together may reach the kit in another order than the page's;
// the held writes go to them in the order they reach it, so that a test knows each processed
// output by its place among the kit's writes.
class HeldProcessor : public TakenStarts {
 public:
  HeldProcessor(standin::Environment& kit) : TakenStarts(kit), kit_(kit) {}
  ~HeldProcessor() override { finish(); }
  // Waits for the results of the starts made so far, the stand-in's own too.
  void finish() {
    drain();
    std::vector<std::thread> threads;
    {
      std::lock_guard lock(mutex_);
      threads.swap(threads_);
    }
    for (std::thread& thread : threads) thread.join();
  }

  HeldQueue writes;
  // Runs inside the next start, before the stand-in takes its settings.
  void duringNextStart(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    duringStart_ = std::move(hook);
  }

 private:
  int start(std::shared_ptr<kit::tvxQAFImage> image, Configuration configuration) override {
    std::function<void()> hook;
    {
      std::lock_guard lock(mutex_);
      hook = std::exchange(duringStart_, {});
    }
    if (hook) hook();
    const std::optional<std::string> path = getProcesedImageFilePath();
    {
      // Starts made at once reach the kit in no fixed order: a write is taken together with its
      // place behind the writes taken before it, so that the kit writes them in the order they
      // were taken, whichever start took each.
      std::lock_guard lock(mutex_);
      if (Held held = writes.next()) {
        auto ended = std::make_shared<std::promise<void>>();
        threads_.emplace_back(
            [this, held, path, listener = listener(), before = lastEnded_, ended] {
              if (before.valid()) before.wait();
              const int code = held->write(path.value_or(""));
              std::shared_ptr<kit::tvxQAFImage> output;
              if (code == standin::kSuccess) {
                output = std::make_shared<WrittenOutput>(
                    kit_.platform().uuids().make(), kit_.platform().codec(), path.value_or(""));
              }
              if (auto delegate = listener.lock()) delegate->imageOut(code, "", output);
              ended->set_value();
            });
        lastEnded_ = ended->get_future().share();
        return standin::kSuccess;
      }
    }
    return passOn(image, configuration);
  }

  standin::Environment& kit_;
  std::mutex mutex_;
  std::vector<std::thread> threads_;
  std::shared_future<void> lastEnded_;  // of the latest held write
  std::function<void()> duringStart_;
};

// The stand-in recorder, but for exports and writes given a held write, which stand in for them
// at the target or the store. It notes each store it is given and what had been answered then.
class HeldRecorder : public standin::AppStatistics {
 public:
  HeldQueue exports, writes;
  std::function<void()> atInit;

  int exportWithFormat(const std::string& path, int format) override {
    if (Held held = exports.next()) return held->write(path);
    return AppStatistics::exportWithFormat(path, format);
  }
  int writeToFile() override {
    if (Held held = writes.next()) return held->write(filePath().value_or(""));
    return AppStatistics::writeToFile();
  }
  int initAppStats(const std::string& path) override {
    if (atInit) atInit();
    return AppStatistics::initAppStats(path);
  }
};

class HeldKit : public standin::Environment {
 public:
  kit::tvxQAGImageProcessor& imageProcessorInstance() override { return processor; }
  kit::tvxQAMAppStatistics& appStatisticsInstance() override { return recorder; }
  HeldProcessor processor{*this};
  HeldRecorder recorder;
};

std::string argumentsOf(host::Dictionary dictionary) {
  return toJson(host::Value(host::Array{host::Value(std::move(dictionary))}));
}

// A host over the held kit, with an image-out listener at "L".
struct HeldHost {
  HeldHost() : owned(std::make_unique<HeldKit>()), kit(*owned), host(std::move(owned)) {
    host.answer("qagImageProcessorAddImageOutEventListener", "[]", "L");
    input = host.storePicture(testPicture(6, 4));
  }
  // The kit's threads end before the host that they answer goes.
  ~HeldHost() {
    kit.processor.finish();
    host.settle();
  }

  // An image write of an image of its own into `relative`, answered at `callback`.
  std::shared_ptr<HeldImage> writeImage(const std::string& relative, Held held,
                                        const std::string& callback) {
    auto image = std::make_shared<HeldImage>("held-" + std::to_string(++images),
                                             host.kit().platform().codec(), std::move(held));
    host.services().imageArray().addImageToDictionary(image);
    host.call("qafImageWriteToFile",
              argumentsOf({{"imageID", host::Value(image->getImageID())},
                           {"filePath", host::Value(relative)}}),
              callback);
    return image;
  }
  void process(const std::string& relative, Held held, const std::string& callback) {
    host.call("qagSpecifyProcessedImageFilePath",
              toJson(host::Value(host::Array{host::Value(relative)})), callback + "-path");
    kit.processor.writes.push(std::move(held));
    host.call("qagProcessImage", "[\"" + input + "\"]", callback);
  }
  void exportInto(const std::string& relative, Held held, const std::string& callback) {
    kit.recorder.exports.push(std::move(held));
    host.call("qamAppStatsExport",
              argumentsOf({{"format", host::Value("CSV")}, {"filePath", host::Value(relative)}}),
              callback);
  }
  void writeStore(Held held, const std::string& callback) {
    kit.recorder.writes.push(std::move(held));
    host.call("qamAppStatsWriteToFile", "[]", callback);
  }
  // Answered at once on this thread; not settled, since a kit may be held.
  void useRepresentation(const char* representation) {
    host.call("qagImageProcessorSetOptions",
              std::string(R"([{"ProcessedImage": {"representation": ")") + representation +
                  R"("}, "BasicSettingsProfile": {}}])",
              "options");
    EXPECT_TRUE(host.answersFor("options").back().ok());
  }
  // Waits until `count` writers wait behind the one that holds the path.
  bool waitUntilWaiting(const std::string& path, std::size_t count) {
    const auto start = std::chrono::steady_clock::now();
    while (platform::writersWaitingFor(path) < count) {
      if (std::chrono::steady_clock::now() - start > kGiveUp) return false;
      std::this_thread::yield();
    }
    return true;
  }

  std::unique_ptr<HeldKit> owned;
  HeldKit& kit;
  TestHost host;
  std::string input;
  int images = 0;
};

// One path, spelled in four ways.
constexpr const char* kSpellings[] = {"w/p.png", "w//p.png", "w/./p.png", "w/../w/p.png"};

struct Step {
  Writer writer;
  End end;
};

// The writers in the order they are served, each after the one before it has been answered: the
// order they were sent, each in a place of its own.
std::vector<std::vector<std::size_t>> servedGroups(const std::vector<Step>& steps) {
  std::vector<std::vector<std::size_t>> groups;
  for (std::size_t index = 0; index < steps.size(); ++index) groups.push_back({index});
  return groups;
}

bool writesAtOnce(Writer writer) {
  return writer == Writer::ImageWrite || writer == Writer::Export;
}

// Runs the writers in order into one path: the first is held in its kit while the others ask for
// the path, or are started when they join its run, then each is let go in the order they are
// served. Checks that each kit came only once every writer served before it had been answered,
// and found the path empty; what each was answered; and what the path holds at the end: the file
// of the last writer answered success, or else the file from before all.
void runWriters(const std::vector<Step>& steps, int spelling) {
  HeldHost held;
  TestHost& host = held.host;
  const std::string target = host.documents() + "/w/p.png";
  const bool storeIsTarget = std::any_of(steps.begin(), steps.end(), [](const Step& step) {
    return step.writer == Writer::StoreWrite;
  });
  if (storeIsTarget) {
    ASSERT_TRUE(host.answer("qamAppStatsSetOptions",
                            argumentsOf({{"filePath", host::Value(kSpellings[spelling % 4])}}))
                    .ok());
  }
  writeFile(target, "before");

  std::vector<Held> writes;
  // Sized before the first writer goes: the kits read the entries of the writers before theirs
  // while later ones are filled in.
  std::vector<std::string> callbacks(steps.size());
  std::vector<char> earlierAnswered(steps.size(), true);
  const std::vector<std::vector<std::size_t>> groups = servedGroups(steps);
  std::vector<std::size_t> served;
  for (const std::vector<std::size_t>& group : groups)
    served.insert(served.end(), group.begin(), group.end());
  const auto servedBefore = [&](std::size_t index) {
    return std::vector<std::size_t>(served.begin(), std::ranges::find(served, index));
  };
  // Each writer after the first waits for the path behind those sent before it.
  const auto waitingAfter = [&](std::size_t index) {
    return static_cast<std::size_t>(std::ranges::count_if(
               groups, [&](const auto& group) { return group.front() <= index; })) -
           1;
  };
  // Should a check end the run early, every kit is let go, and the host settles before what the
  // kits' threads look at goes.
  struct LetGo {
    HeldHost& held;
    std::vector<Held>& writes;
    ~LetGo() {
      for (const Held& write : writes) write->release();
      held.kit.processor.finish();
      held.host.settle();
    }
  } letGo{held, writes};
  // A processed output is answered by its image-out, which comes to "L" after the registration.
  const auto answered = [&](std::size_t index) {
    if (!isProcessed(steps[index].writer)) return !host.answersFor(callbacks[index]).empty();
    const auto processedUpTo =
        std::count_if(steps.begin(), steps.begin() + index + 1,
                      [](const Step& step) { return isProcessed(step.writer); });
    return host.answersFor("L").size() >= static_cast<std::size_t>(processedUpTo) + 1;
  };
  for (std::size_t index = 0; index < steps.size(); ++index) {
    const Step& step = steps[index];
    auto write =
        std::make_shared<HeldWrite>(std::string(nameOf(step.writer)) + " " + std::to_string(index),
                                    step.end, step.writer != Writer::StoreWrite);
    // A processed output is made at once at its private name; only its move waits, and its
    // image-out with it.
    write->atArrival = [&, index] {
      if (isProcessed(steps[index].writer)) return;
      for (const std::size_t earlier : servedBefore(index))
        if (!answered(earlier)) earlierAnswered[index] = false;
    };
    writes.push_back(write);
    callbacks[index] = "W" + std::to_string(index);
    const std::string spelled = kSpellings[(spelling + index) % 4];
    switch (step.writer) {
      case Writer::ImageWrite:
        held.writeImage(spelled, write, callbacks[index]);
        break;
      case Writer::ProcessedFile:
      case Writer::ProcessedBoth:
        held.useRepresentation(step.writer == Writer::ProcessedFile ? "IMAGE_REP_FILE"
                                                                    : "IMAGE_REP_BOTH");
        held.process(spelled, write, callbacks[index]);
        break;
      case Writer::Export:
        held.exportInto(spelled, write, callbacks[index]);
        break;
      case Writer::StoreWrite:
        held.writeStore(write, callbacks[index]);
        break;
    }
    if (index == 0) {
      ASSERT_TRUE(write->waitUntilArrived());
    } else if (std::ranges::find(groups.front(), index) != groups.front().end()) {
      ASSERT_TRUE(host.delegate().waitFor(callbacks[index], 1));
    } else {
      ASSERT_TRUE(held.waitUntilWaiting(target, waitingAfter(index)));
      // A start goes to the kit at once: answered before the next is sent, it reaches the kit
      // in the order sent, and the kit's writes can be told apart by it.
      if (isProcessed(step.writer)) {
        ASSERT_TRUE(host.delegate().waitFor(callbacks[index], 1));
      }
    }
  }
  // A processed failure carries no image: told while a later start is under way, it may have
  // been that run's as well, and every run it may have been keeps its places until the later
  // ones have had their results. A writer served after it comes only then, so the later kits,
  // which write at private names of their own, are let go first.
  const auto waitsForLaterResults = [&](std::size_t index) {
    for (std::size_t failed = 0; failed < index; ++failed) {
      if (!isProcessed(steps[failed].writer) || steps[failed].end == End::Success) continue;
      for (std::size_t later = failed + 1; later < steps.size(); ++later)
        if (isProcessed(steps[later].writer)) return true;
    }
    return false;
  };
  for (const std::vector<std::size_t>& group : groups) {
    for (const std::size_t index : group) {
      if (isProcessed(steps[index].writer) || !waitsForLaterResults(index)) continue;
      for (std::size_t later = index + 1; later < steps.size(); ++later) {
        if (!isProcessed(steps[later].writer)) continue;
        ASSERT_TRUE(writes[later]->waitUntilArrived());
        writes[later]->release();
      }
    }
    // The starts that go together have all returned before the first of their kits writes, so
    // that no output comes while one of them is being made.
    for (const std::size_t index : group) {
      if (isProcessed(steps[index].writer)) {
        ASSERT_TRUE(host.delegate().waitFor(callbacks[index], 1));
      }
    }
    for (const std::size_t index : group) {
      SCOPED_TRACE("writer " + std::to_string(index));
      ASSERT_TRUE(writes[index]->waitUntilArrived());
      // An image write and an export go to the kit at once, at their private names; only their
      // moves wait for the writers before them.
      if (!writesAtOnce(steps[index].writer)) {
        EXPECT_TRUE(earlierAnswered[index]);
      }
      // Every writer but the store's, which the kit updates in place, writes at a private name
      // of its own; starts that go to the kit together may find the name that another start gave
      // the kit last, which the kit cannot be told apart.
      if (steps[index].writer != Writer::StoreWrite &&
          !(isProcessed(steps[index].writer) && group.size() > 1)) {
        EXPECT_TRUE(writes[index]->foundEmpty);
      }
      writes[index]->release();
    }
  }
  std::string expected = "before";
  for (const std::size_t index : served) {
    SCOPED_TRACE("writer " + std::to_string(index));
    ASSERT_TRUE(host.delegate().waitFor(callbacks[index], 1));
    if (steps[index].end == End::Success) {
      expected = std::string(nameOf(steps[index].writer)) + " " + std::to_string(index);
    }
  }
  const auto processed = std::count_if(steps.begin(), steps.end(),
                                       [](const Step& step) { return isProcessed(step.writer); });
  ASSERT_TRUE(host.delegate().waitFor("L", static_cast<std::size_t>(processed) + 1));
  held.kit.processor.finish();
  host.settle();

  std::vector<Answer> events = host.answersFor("L");
  std::size_t event = 1;
  for (std::size_t index = 0; index < steps.size(); ++index) {
    SCOPED_TRACE("writer " + std::to_string(index));
    const Answer answer = isProcessed(steps[index].writer)
                              ? events.at(event++)
                              : host.answersFor(callbacks[index]).at(0);
    EXPECT_EQ(answer.ok(), steps[index].end == End::Success);
    if (isProcessed(steps[index].writer)) {
      EXPECT_TRUE(host.answersFor(callbacks[index]).at(0).ok());  // the start
    }
  }
  // Each success is answered after every writer of the groups served before its own: it reports
  // a file in place. A failure is final as it comes, and leaves the file as it was.
  std::vector<std::size_t> answeredAt(steps.size());
  std::vector<std::size_t> processedSteps;
  for (std::size_t index = 0; index < steps.size(); ++index)
    if (isProcessed(steps[index].writer)) processedSteps.push_back(index);
  const std::vector<Answer> all = host.delegate().answers();
  std::size_t eventsSeen = 0;
  for (std::size_t position = 0; position < all.size(); ++position) {
    if (all[position].callbackId == "L") {
      if (eventsSeen > 0) answeredAt[processedSteps.at(eventsSeen - 1)] = position;
      ++eventsSeen;
      continue;
    }
    for (std::size_t index = 0; index < steps.size(); ++index)
      if (!isProcessed(steps[index].writer) && all[position].callbackId == callbacks[index])
        answeredAt[index] = position;
  }
  for (std::size_t group = 1; group < groups.size(); ++group) {
    for (const std::size_t index : groups[group]) {
      if (steps[index].end != End::Success) continue;
      for (std::size_t before = 0; before < group; ++before) {
        for (const std::size_t earlier : groups[before])
          EXPECT_LT(answeredAt[earlier], answeredAt[index]) << earlier << " before " << index;
      }
    }
  }
  EXPECT_EQ(contentOf(target), expected);
  EXPECT_EQ(namesIn(host.documents() + "/w"), std::set<std::string>{"p.png"});
}

std::string traceOf(const std::vector<Step>& steps, int spelling) {
  std::string text = "spelled from " + std::string(kSpellings[spelling % 4]) + ":";
  for (const Step& step : steps)
    text += std::string(" ") + nameOf(step.writer) + " " + nameOf(step.end) + ";";
  return text;
}

constexpr Writer kWriters[] = {Writer::ImageWrite, Writer::ProcessedFile, Writer::ProcessedBoth,
                               Writer::Export, Writer::StoreWrite};
constexpr End kEnds[] = {End::Success, End::FailsBefore, End::FailsAfterPart, End::FailsAfterAll};

// An export onto the store is refused, so the two never meet on a path.
bool meets(const std::vector<Step>& steps) {
  const auto has = [&](Writer writer) {
    return std::any_of(steps.begin(), steps.end(),
                       [&](const Step& step) { return step.writer == writer; });
  };
  return !(has(Writer::Export) && has(Writer::StoreWrite));
}

TEST(PathWriters, PairsIntoOnePathLeaveTheLastSuccessOrTheFileFromBefore) {
  int spelling = 0;
  for (const Writer first : kWriters) {
    for (const Writer second : kWriters) {
      for (const End firstEnd : kEnds) {
        for (const End secondEnd : kEnds) {
          const std::vector<Step> steps{{first, firstEnd}, {second, secondEnd}};
          if (!meets(steps)) continue;
          SCOPED_TRACE(traceOf(steps, spelling));
          runWriters(steps, spelling++);
          if (::testing::Test::HasFatalFailure()) return;
        }
      }
    }
  }
}

TEST(PathWriters, TriplesIntoOnePathLeaveTheLastSuccessOrTheFileFromBefore) {
  constexpr End kTripleEnds[] = {End::Success, End::FailsAfterPart};
  int spelling = 0;
  for (const Writer first : kWriters) {
    for (const Writer second : kWriters) {
      for (const Writer third : kWriters) {
        if (first == second || second == third || first == third) continue;
        for (const End firstEnd : kTripleEnds) {
          for (const End secondEnd : kTripleEnds) {
            for (const End thirdEnd : kTripleEnds) {
              const std::vector<Step> steps{
                  {first, firstEnd}, {second, secondEnd}, {third, thirdEnd}};
              if (!meets(steps)) continue;
              SCOPED_TRACE(traceOf(steps, spelling));
              runWriters(steps, spelling++);
              if (::testing::Test::HasFatalFailure()) return;
            }
          }
        }
      }
    }
  }
}

// An export whose file cannot be moved over the page's path, which a folder took while the kit
// wrote, is answered with the write failure's dictionary, and the folder stays as it is.
TEST(PathWriters, AnExportThatCannotTakeItsPathIsAnsweredAsTheWriteFailure) {
  HeldHost held;
  TestHost& host = held.host;
  const std::string target = host.documents() + "/w/p.csv";
  auto write = std::make_shared<HeldWrite>("export", End::Success);
  write->atArrival = [&] { fs::create_directories(target); };
  held.exportInto("w/p.csv", write, "E");
  ASSERT_TRUE(write->waitUntilArrived());
  write->release();
  host.settle();
  ASSERT_EQ(host.answersFor("E").size(), 1u);
  const Answer answer = host.answersFor("E").at(0);
  EXPECT_FALSE(answer.ok());
  EXPECT_EQ(toJson(answer.message), toJson(writeFailure(host)));
  EXPECT_TRUE(fs::is_directory(target));
  EXPECT_EQ(namesIn(host.documents() + "/w"), std::set<std::string>{"p.csv"});
  EXPECT_TRUE(namesIn(target).empty());
}

// Store changes onto a path whose writers a kit holds: the call returns on the main thread at
// once, and the change is made and answered, from the global queue, only once every writer ahead
// of it has been answered: behind an export onto a file not there yet, behind each of two exports
// onto one file, and behind an image write.
TEST(PathWriters, AStoreChangeOntoAHeldPathFreesTheMainThreadAndIsAnsweredAfterTheWriters) {
  struct Row {
    const char* what;
    std::vector<Writer> ahead;
    bool fileThere;
  };
  const Row rows[] = {
      {"an export onto a file not there yet", {Writer::Export}, false},
      {"two exports onto one file", {Writer::Export, Writer::Export}, false},
      {"an image write whose kit holds", {Writer::ImageWrite}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    HeldHost held;
    TestHost& host = held.host;
    const std::string target = host.documents() + "/s/t.png";
    if (row.fileThere) writeFile(target, "before");
    std::vector<Held> writes;
    for (std::size_t index = 0; index < row.ahead.size(); ++index) {
      writes.push_back(std::make_shared<HeldWrite>("ahead", End::Success));
      const std::string callback = "W" + std::to_string(index);
      if (row.ahead[index] == Writer::Export) {
        held.exportInto("s/t.png", writes.back(), callback);
      } else {
        held.writeImage("s/t.png", writes.back(), callback);
      }
      if (index == 0) {
        ASSERT_TRUE(writes.back()->waitUntilArrived());
      } else {
        ASSERT_TRUE(held.waitUntilWaiting(target, index));
      }
    }
    std::vector<std::size_t> answeredAtInit;
    held.kit.recorder.atInit = [&] {
      std::size_t answered = 0;
      for (std::size_t index = 0; index < writes.size(); ++index)
        answered += host.answersFor("W" + std::to_string(index)).size();
      answeredAtInit.push_back(answered);
    };

    // Should the call wait for the writers, the watchdog lets them go, and the checks below fail.
    std::promise<void> returned;
    std::thread watchdog([&, done = returned.get_future()] {
      if (done.wait_for(kGiveUp) != std::future_status::ready)
        for (const Held& write : writes) write->release();
    });
    host.call("qamAppStatsSetOptions", argumentsOf({{"filePath", host::Value("s/./t.png")}}), "S");
    returned.set_value();
    watchdog.join();
    EXPECT_TRUE(host.answersFor("S").empty());
    EXPECT_TRUE(answeredAtInit.empty());

    for (std::size_t index = 0; index < writes.size(); ++index) {
      ASSERT_TRUE(writes[index]->waitUntilArrived());
      EXPECT_TRUE(host.answersFor("S").empty());
      writes[index]->release();
      ASSERT_TRUE(host.delegate().waitFor("W" + std::to_string(index), 1));
    }
    ASSERT_TRUE(host.delegate().waitFor("S", 1));
    const Answer answer = host.answersFor("S").at(0);
    EXPECT_TRUE(answer.ok());
    EXPECT_EQ(answer.origin, Origin::GlobalQueue);
    EXPECT_EQ(answeredAtInit, std::vector<std::size_t>{writes.size()});
    EXPECT_EQ(host.answer("qamAppStatsGetOptions", "[]", "G").at("filePath"), host::Value(target));
  }
}

// Three image writes into a path whose first kit holds, and a fourth into another path: the
// second and third write at once and wait for their moves, and the fourth is answered while the
// kit still holds, since the writes that wait hold no worker; the three are answered in turn.
TEST(PathWriters, WritesWaitingForAHeldPathHoldNoWorker) {
  HeldHost held;
  TestHost& host = held.host;
  const std::string target = host.documents() + "/t.png";
  std::vector<Held> writes;
  for (int index = 0; index < 3; ++index) {
    writes.push_back(std::make_shared<HeldWrite>("write " + std::to_string(index), End::Success));
    if (index > 0) writes.back()->release();
    held.writeImage("t.png", writes.back(), "W" + std::to_string(index));
    ASSERT_TRUE(writes.back()->waitUntilArrived());
    if (index > 0) {
      ASSERT_TRUE(held.waitUntilWaiting(target, static_cast<std::size_t>(index)));
    }
  }
  held.writeImage("other.png", nullptr, "other");
  ASSERT_TRUE(host.delegate().waitFor("other", 1));
  EXPECT_TRUE(host.answersFor("other").at(0).ok());
  for (int index = 0; index < 3; ++index)
    EXPECT_TRUE(host.answersFor("W" + std::to_string(index)).empty());
  writes[0]->release();
  for (int index = 0; index < 3; ++index) {
    ASSERT_TRUE(host.delegate().waitFor("W" + std::to_string(index), 1));
    EXPECT_TRUE(host.answersFor("W" + std::to_string(index)).at(0).ok());
  }
  std::vector<std::string> heard;
  for (const Answer& answer : host.delegate().answers())
    if (answer.callbackId.starts_with("W")) heard.push_back(answer.callbackId);
  EXPECT_EQ(heard, (std::vector<std::string>{"W0", "W1", "W2"}));
  EXPECT_EQ(contentOf(target), "write 2");
}

// Two image writes sent in order into one file while every worker of the global queue is busy:
// each asks for its turn as its action arrives, so the second waits behind the first before
// either block has run, and once the workers come free the kit writes and the page hears them in
// the order they were sent.
TEST(PathWriters, ImageWritesIntoOneFileAreServedInTheOrderTheyWereSent) {
  HeldHost held;
  TestHost& host = held.host;
  const std::string target = host.documents() + "/t.png";
  std::promise<void> open;
  const std::shared_future<void> opened = open.get_future().share();
  std::atomic<int> busy{0};
  for (int worker = 0; worker < standin::GlobalQueue::kThreadCount; ++worker) {
    host.platform().globalQueue().async([&busy, opened] {
      ++busy;
      EXPECT_EQ(opened.wait_for(kGiveUp), std::future_status::ready);
    });
  }
  const auto start = std::chrono::steady_clock::now();
  while (busy < standin::GlobalQueue::kThreadCount &&
         std::chrono::steady_clock::now() - start < kGiveUp)
    std::this_thread::yield();
  ASSERT_EQ(busy, standin::GlobalQueue::kThreadCount);

  const Held first = std::make_shared<HeldWrite>("write 0", End::Success);
  const Held second = std::make_shared<HeldWrite>("write 1", End::Success);
  held.writeImage("t.png", first, "W0");
  held.writeImage("t.png", second, "W1");
  EXPECT_EQ(platform::writersWaitingFor(target), 1u);
  open.set_value();

  ASSERT_TRUE(first->waitUntilArrived());
  EXPECT_EQ(platform::writersWaitingFor(target), 1u);
  first->release();
  ASSERT_TRUE(host.delegate().waitFor("W0", 1));
  ASSERT_TRUE(second->waitUntilArrived());
  second->release();
  ASSERT_TRUE(host.delegate().waitFor("W1", 1));
  host.settle();
  const std::vector<Answer> answers = host.delegate().answers();
  const auto answerOf = [&](const char* callback) {
    return std::ranges::find(answers, callback, &Answer::callbackId) - answers.begin();
  };
  EXPECT_LT(answerOf("W0"), answerOf("W1"));
  EXPECT_TRUE(host.answersFor("W0").at(0).ok());
  EXPECT_TRUE(host.answersFor("W1").at(0).ok());
  EXPECT_EQ(contentOf(target), "write 1");
}

// A change of the output's path sent while a start is held in the kit, before the kit has taken
// its settings, is answered at once: the kit then takes the change's name, the run holds the file
// named meanwhile, and its output lands there, while the path the start named keeps its bytes.
TEST(PathWriters, AChangeOfTheOutputDuringAStartIsAnsweredAtOnceAndTakesTheRunsOutput) {
  HeldHost held;
  TestHost& host = held.host;
  const std::string first = host.documents() + "/sw/a.png";
  writeFile(first, "old a");
  held.useRepresentation("IMAGE_REP_FILE");
  ASSERT_TRUE(host.answer("qagSpecifyProcessedImageFilePath", R"(["sw/a.png"])").ok());
  std::promise<void> inside, release;
  held.kit.processor.duringNextStart([&, released = release.get_future().share()] {
    inside.set_value();
    released.wait_for(kGiveUp);
  });
  auto write = std::make_shared<HeldWrite>("processed", End::Success);
  held.kit.processor.writes.push(write);
  host.call("qagProcessImage", "[\"" + held.input + "\"]", "P");
  ASSERT_EQ(inside.get_future().wait_for(kGiveUp), std::future_status::ready);
  host.call("qagSpecifyProcessedImageFilePath", R"(["sw/b.png"])", "C");
  ASSERT_EQ(host.answersFor("C").size(), 1u);
  EXPECT_TRUE(host.answersFor("C").at(0).ok());
  EXPECT_TRUE(host.answersFor("P").empty());
  release.set_value();
  ASSERT_TRUE(write->waitUntilArrived());
  write->release();
  ASSERT_TRUE(host.delegate().waitFor("L", 2));
  held.kit.processor.finish();
  host.settle();
  EXPECT_TRUE(host.answersFor("P").at(0).ok());
  EXPECT_TRUE(host.answersFor("L").at(1).ok());
  EXPECT_EQ(contentOf(first), "old a");
  EXPECT_EQ(contentOf(host.documents() + "/sw/b.png"), "processed");
  EXPECT_EQ(namesIn(host.documents() + "/sw"), (std::set<std::string>{"a.png", "b.png"}));
}

// A start that waits for its path behind an image write, while the page names another path: it
// took its place in the path named as it was sent, and its kit writes at the private name drawn
// for that path, so its output lands there after the image write's picture, and the file named
// meanwhile keeps its bytes.
TEST(PathWriters, AStartThatWaitsForItsPathWritesThePathNamedAsItWasSent) {
  HeldHost held;
  TestHost& host = held.host;
  const std::string first = host.documents() + "/q/a.png";
  const std::string named = host.documents() + "/q/b.png";
  writeFile(named, "old b");
  held.useRepresentation("IMAGE_REP_FILE");
  auto write = std::make_shared<HeldWrite>("image", End::Success);
  held.writeImage("q/a.png", write, "W");
  ASSERT_TRUE(write->waitUntilArrived());
  auto processed = std::make_shared<HeldWrite>("processed", End::Success);
  held.process("q/a.png", processed, "P");
  ASSERT_TRUE(held.waitUntilWaiting(first, 1));
  host.call("qagSpecifyProcessedImageFilePath", R"(["q/b.png"])", "B");
  EXPECT_TRUE(host.answersFor("B").at(0).ok());
  write->release();
  ASSERT_TRUE(processed->waitUntilArrived());
  EXPECT_TRUE(processed->foundEmpty);
  processed->release();
  ASSERT_TRUE(host.delegate().waitFor("L", 2));
  held.kit.processor.finish();
  host.settle();
  EXPECT_TRUE(host.answersFor("W").at(0).ok());
  EXPECT_TRUE(host.answersFor("P").at(0).ok());
  EXPECT_TRUE(host.answersFor("L").at(1).ok());
  EXPECT_EQ(contentOf(first), "processed");
  EXPECT_EQ(contentOf(named), "old b");
  EXPECT_EQ(namesIn(host.documents() + "/q"), (std::set<std::string>{"a.png", "b.png"}));
}

// A kit that refuses the path and then answers its write success has written nothing: the old
// file stays, and the page hears the refusal.
TEST(PathWriters, AKitThatRefusesThePathKeepsTheOldFile) {
  HeldHost held;
  TestHost& host = held.host;
  const std::string target = host.documents() + "/r.png";
  auto refusing = std::make_shared<HeldImage>("refusing", host.kit().platform().codec(), nullptr);
  refusing->refusesPath = true;
  host.services().imageArray().addImageToDictionary(refusing);
  writeFile(target, "old");
  const Answer answer = host.answer(
      "qafImageWriteToFile",
      argumentsOf({{"imageID", host::Value("refusing")}, {"filePath", host::Value("r.png")}}));
  EXPECT_FALSE(answer.ok());
  EXPECT_EQ(contentOf(target), "old");
  EXPECT_EQ(namesIn(host.documents()), std::set<std::string>{"r.png"});
}

}  // namespace
}  // namespace webshell::testing
