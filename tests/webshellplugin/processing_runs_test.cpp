// Processing runs that overlap: starts accepted, refused or thrown while an earlier run's result
// arrives before, during or after them, over a processor whose every answer the test chooses.
#include <algorithm>
#include <atomic>
#include <climits>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "answer_steps.h"
#include "deadlines.h"
#include "folder_contents.h"
#include "named_values.h"
#include "path_probes.h"
#include "test_host.h"
#include "webshellplugin/bridge/engines/engines.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/kit/enums.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/platform/path_holds.h"
#include "webshellplugin/platform/platform.h"
#include "webshellplugin/standin/error_codes.h"
#include "webshellplugin/standin/image.h"
#include "webshellplugin/standin/thread_role.h"

namespace webshell::testing {
namespace {

constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";
constexpr const char* kNoActiveProcess = "There is no active process to cancel.";
constexpr const char* kBusy = "Image processor is busy for page process";

// How the processor answers a start.
enum class Start {
  Accepted,         // runs until the test delivers its result
  AcceptedAndDone,  // its result comes on a kit thread before the start returns
  Busy,
  Failing,
  Throwing,
};

// An output image as a kit that names its file gives it: it names the file the run wrote at, whose
// bytes the test chose, without reading them.
class NamedOutput : public standin::Image {
 public:
  using Image::Image;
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
  std::optional<std::string> path_;
};

// A processor that answers each start as the test queued it and delivers results, on a thread
// of their own, when the test says.
class ScriptedProcessor : public kit::tvxQAGImageProcessor {
 public:
  void queueStart(Start start) {
    std::lock_guard lock(mutex_);
    starts_.push_back(start);
  }
  // Runs inside the next start call, before it answers.
  void duringNextStart(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    duringStart_ = std::move(hook);
  }
  // Calls the delegate on a kit thread, and waits until the call has returned.
  void onKitThread(const std::function<void(kit::tvxQADDelegate&)>& callback) {
    std::thread kitThread([&] {
      const standin::ThreadRoleScope role(standin::ThreadRole::Kit);
      std::shared_ptr<kit::tvxQADDelegate> listener;
      {
        std::lock_guard lock(mutex_);
        listener = delegate_.lock();
      }
      if (listener) callback(*listener);
    });
    kitThread.join();
  }
  // Delivers an image-out with `status`.
  void deliver(int status) {
    onKitThread(
        [status](kit::tvxQADDelegate& listener) { listener.imageOut(status, "", nullptr); });
  }
  // Delivers a result as a kit that names its output does: a success's image names `written`, the
  // file the run wrote; a failure carries no image.
  void deliverNaming(int status, const std::string& written) {
    if (status != standin::kSuccess) return deliver(status);
    auto image = std::make_shared<NamedOutput>(platform_->uuids().make(), platform_->codec(),
                                               testPicture(5, 3));
    image->setImageMimeType(kit::MIMETYPE_PNG);
    image->specifyFilePath(written);
    onKitThread([&](kit::tvxQADDelegate& listener) { listener.imageOut(status, "", image); });
  }
  // The kit's platform, which makes the images that results carry.
  void usePlatform(platform::Platform& platform) { platform_ = &platform; }
  int cancels() const { return cancels_.load(); }
  // Whether each start found something at the output path, in the order the starts came.
  std::vector<bool> startsThatFoundAFile() const {
    std::lock_guard lock(mutex_);
    return startsThatFoundAFile_;
  }
  // The output path that the start took, in the order the starts came: where the kit writes
  // that run's output.
  std::string outputOfStart(std::size_t start) const {
    std::lock_guard lock(mutex_);
    return startPaths_.at(start);
  }

  void setDelegate(std::weak_ptr<kit::tvxQADDelegate> delegate) override {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
  }
  int processImage(std::shared_ptr<kit::tvxQAFImage>) override { return start(); }
  int processImage(std::shared_ptr<kit::tvxQAFImage>,
                   std::shared_ptr<const kit::TVXImageProcessorConfiguration>) override {
    return start();
  }
  int doQuickAnalysis(std::shared_ptr<kit::tvxQAFImage>, bool) override {
    return standin::kQuickAnalysisNotAvailable;
  }
  int doQuickAnalysis(std::shared_ptr<kit::tvxQAFImage>, bool,
                      std::shared_ptr<const kit::tvxQAFQuickAnalysisSettings>) override {
    return standin::kQuickAnalysisNotAvailable;
  }
  void cancelProcessing() override { cancels_.fetch_add(1); }

  int processedImageRepresentation() const override {
    std::lock_guard lock(mutex_);
    return representation_;
  }
  void setProcessedImageRepresentation(int representation) override {
    std::lock_guard lock(mutex_);
    representation_ = representation;
  }
  int processedImageMimetype() const override { return kit::MIMETYPE_PNG; }
  void setProcessedImageMimetype(int) override {}
  int processedImageJpegQuality() const override { return 90; }
  void setProcessedImageJpegQuality(int) override {}
  std::shared_ptr<const kit::tvxQAFBasicSettingsProfile> basicSettingsProfile() const override {
    return nullptr;
  }
  void setBasicSettingsProfile(std::shared_ptr<const kit::tvxQAFBasicSettingsProfile>) override {}
  std::shared_ptr<const kit::tvxQAFImagePerfectionProfile> imagePerfectionProfile() const override {
    return nullptr;
  }
  void setImagePerfectionProfile(
      std::shared_ptr<const kit::tvxQAFImagePerfectionProfile>) override {}
  int specifyProcessedImageFilePath(const std::string& absolutePath) override {
    std::lock_guard lock(mutex_);
    outputPath_ = absolutePath;
    return standin::kSuccess;
  }
  std::optional<std::string> getProcesedImageFilePath() const override {
    std::lock_guard lock(mutex_);
    return outputPath_;
  }

 private:
  int start() {
    Start start = Start::Accepted;
    std::function<void()> hook;
    {
      std::lock_guard lock(mutex_);
      if (!starts_.empty()) {
        start = starts_.front();
        starts_.pop_front();
      }
      hook = std::exchange(duringStart_, {});
      std::error_code error;
      startPaths_.push_back(outputPath_.value_or(""));
      startsThatFoundAFile_.push_back(outputPath_ &&
                                      std::filesystem::symlink_status(*outputPath_, error).type() !=
                                          std::filesystem::file_type::not_found);
    }
    if (hook) hook();
    switch (start) {
      case Start::Accepted:
        return standin::kSuccess;
      case Start::AcceptedAndDone:
        deliver(standin::kSuccess);
        return standin::kSuccess;
      case Start::Busy:
        return standin::kProcessorBusy;
      case Start::Failing:
        return standin::kNoBitmap;
      case Start::Throwing:
        throw std::runtime_error("the processor broke down");
    }
    return standin::kSuccess;
  }

  mutable std::mutex mutex_;
  std::deque<Start> starts_;
  std::function<void()> duringStart_;
  std::weak_ptr<kit::tvxQADDelegate> delegate_;
  std::atomic<int> cancels_{0};
  int representation_ = kit::IMAGE_REP_BITMAP;
  std::optional<std::string> outputPath_;
  std::vector<bool> startsThatFoundAFile_;
  std::vector<std::string> startPaths_;
  platform::Platform* platform_ = nullptr;
};

class KitWithScriptedProcessor : public standin::Environment {
 public:
  KitWithScriptedProcessor() { processor.usePlatform(platform()); }
  kit::tvxQAGImageProcessor& imageProcessorInstance() override { return processor; }
  ScriptedProcessor processor;
};

struct HostWithScriptedProcessor {
  HostWithScriptedProcessor()
      : owned(std::make_unique<KitWithScriptedProcessor>()),
        processor(owned->processor),
        host(std::move(owned)) {}

  std::string image() { return "[\"" + host.storePicture(testPicture(6, 4)) + "\"]"; }
  // Has the processor write into a file at `relative`, below Documents, and answers its path.
  std::string processIntoFile(const std::string& relative,
                              int representation = kit::IMAGE_REP_FILE) {
    processor.setProcessedImageRepresentation(representation);
    EXPECT_TRUE(host.answer("qagSpecifyProcessedImageFilePath", "[\"" + relative + "\"]").ok());
    return host.documents() + "/" + relative;
  }

  std::unique_ptr<KitWithScriptedProcessor> owned;
  ScriptedProcessor& processor;
  TestHost host;
};

// When the first run's result arrives, against the second run's start.
enum class FirstResult { BeforeSecondStart, DuringSecondStart, AfterSecondStart, NotYet };

constexpr Named<FirstResult> kFirstResultNames[] = {
    {FirstResult::BeforeSecondStart, "before"},
    {FirstResult::DuringSecondStart, "during"},
    {FirstResult::AfterSecondStart, "after"},
    {FirstResult::NotYet, "not yet"},
};

const char* nameOf(FirstResult timing) { return nameIn(kFirstResultNames, timing); }

constexpr Named<Start> kStartNames[] = {
    {Start::Accepted, "accepted"}, {Start::AcceptedAndDone, "accepted and done at once"},
    {Start::Busy, "busy"},         {Start::Failing, "failing"},
    {Start::Throwing, "throwing"},
};

const char* nameOf(Start start) { return nameIn(kStartNames, start); }

TEST(ProcessingRuns, ACancelReachesTheProcessorExactlyWhileARunIsUnderWay) {
  for (const FirstResult timing : {FirstResult::BeforeSecondStart, FirstResult::DuringSecondStart,
                                   FirstResult::AfterSecondStart, FirstResult::NotYet}) {
    for (const Start second :
         {Start::Accepted, Start::AcceptedAndDone, Start::Busy, Start::Failing, Start::Throwing}) {
      SCOPED_TRACE(std::string("first result ") + nameOf(timing) + ", second start " +
                   nameOf(second));
      HostWithScriptedProcessor scripted;
      TestHost& host = scripted.host;
      ScriptedProcessor& processor = scripted.processor;
      const auto deliverFirst = [&] { processor.deliver(standin::kSuccess); };

      processor.queueStart(Start::Accepted);
      ASSERT_TRUE(host.answer("qagProcessImage", scripted.image(), "A").ok());
      if (timing == FirstResult::BeforeSecondStart) deliverFirst();
      if (timing == FirstResult::DuringSecondStart) processor.duringNextStart(deliverFirst);
      processor.queueStart(second);
      const Answer started = host.answer("qagProcessImage", scripted.image(), "B");
      switch (second) {
        case Start::Accepted:
        case Start::AcceptedAndDone:
          EXPECT_TRUE(started.ok());
          break;
        case Start::Busy:
          EXPECT_EQ(started.at("ErrorMsg"), host::Value(kBusy));
          break;
        case Start::Failing:
          EXPECT_EQ(started.status, host::ResultStatus::Error);
          EXPECT_NE(started.at("ErrorMsg"), host::Value(kBusy));
          break;
        case Start::Throwing:
          EXPECT_EQ(started.message, host::Value(kParametersIncorrect));
          break;
      }
      if (timing == FirstResult::AfterSecondStart) deliverFirst();

      const bool underWay = timing == FirstResult::NotYet || second == Start::Accepted;
      EXPECT_EQ(host.services().engines().isProcessing(), underWay);
      EXPECT_TRUE(host.call("qagCancelImageProcess", "[]", "cancel"));
      host.settle();
      const std::vector<Answer> cancelAnswers = host.answersFor("cancel");
      if (underWay) {
        EXPECT_EQ(processor.cancels(), 1);
        EXPECT_TRUE(cancelAnswers.empty());
      } else {
        EXPECT_EQ(processor.cancels(), 0);
        ASSERT_EQ(cancelAnswers.size(), 1u);
        EXPECT_EQ(cancelAnswers[0].message, host::Value(kNoActiveProcess));
      }
    }
  }
}

// A cancel that comes while the processor's start runs waits for its answer: it reaches the
// processor once the start is accepted, and is refused after the start's own refusal.
TEST(ProcessingRuns, ACancelDuringAStartWaitsForTheStartsAnswer) {
  for (const Start start : {Start::Accepted, Start::Busy, Start::Failing, Start::Throwing}) {
    SCOPED_TRACE(std::string("a start ") + nameOf(start));
    HostWithScriptedProcessor scripted;
    TestHost& host = scripted.host;
    ScriptedProcessor& processor = scripted.processor;
    std::promise<void> inside, cancelled;
    processor.duringNextStart([&] {
      inside.set_value();
      cancelled.get_future().wait();
    });
    processor.queueStart(start);
    host.call("qagProcessImage", scripted.image(), "A");
    inside.get_future().wait();
    EXPECT_TRUE(host.call("qagCancelImageProcess", "[]", "during"));
    EXPECT_TRUE(host.answersFor("during").empty());
    cancelled.set_value();
    ASSERT_TRUE(host.delegate().waitFor("A", 1));
    host.settle();

    const bool accepted = start == Start::Accepted;
    EXPECT_EQ(processor.cancels(), accepted ? 1 : 0);
    const std::vector<Answer> answers = host.delegate().answers();
    const auto answerOf = [&](const char* callback) {
      return std::ranges::find(answers, std::string(callback), &Answer::callbackId);
    };
    if (accepted) {
      EXPECT_EQ(answerOf("during"), answers.end());
    } else {
      ASSERT_NE(answerOf("during"), answers.end());
      EXPECT_EQ(answerOf("during")->message, host::Value(kNoActiveProcess));
      EXPECT_LT(answerOf("A"), answerOf("during"));
      EXPECT_EQ(host.answersFor("during").size(), 1u);
    }
  }
}

// Two starts waiting for their answers, the second outside the kit until the first's call has
// returned: a cancel then waits for both, reaching the processor once one of them is accepted
// and refused once both are refused.
TEST(ProcessingRuns, ACancelWaitsUntilNoStartIsLeftToAnswer) {
  for (const auto& [first, second] :
       {std::pair{Start::Busy, Start::Accepted}, std::pair{Start::Busy, Start::Busy},
        std::pair{Start::Accepted, Start::Busy}}) {
    SCOPED_TRACE(std::string("A ") + nameOf(first) + ", B " + nameOf(second));
    HostWithScriptedProcessor scripted;
    TestHost& host = scripted.host;
    ScriptedProcessor& processor = scripted.processor;
    std::promise<void> firstInside, secondInside, firstGoes, secondGoes;
    processor.duringNextStart([&] {
      firstInside.set_value();
      firstGoes.get_future().wait();
    });
    processor.queueStart(first);
    processor.queueStart(second);
    host.call("qagProcessImage", scripted.image(), "A");
    firstInside.get_future().wait();
    processor.duringNextStart([&] {
      secondInside.set_value();
      secondGoes.get_future().wait();
    });
    host.call("qagProcessImage", scripted.image(), "B");
    host.call("qagCancelImageProcess", "[]", "cancel");
    firstGoes.set_value();
    ASSERT_TRUE(host.delegate().waitFor("A", 1));
    secondInside.get_future().wait();
    EXPECT_EQ(processor.cancels(), first == Start::Accepted ? 1 : 0);
    EXPECT_TRUE(host.answersFor("cancel").empty());
    secondGoes.set_value();
    ASSERT_TRUE(host.delegate().waitFor("B", 1));
    host.settle();
    const bool accepted = first == Start::Accepted || second == Start::Accepted;
    EXPECT_EQ(processor.cancels(), accepted ? 1 : 0);
    EXPECT_EQ(host.answersFor("cancel").size(), accepted ? 0u : 1u);
  }
}

// A cancel sent after start A and before start B is meant for A alone: it reaches the processor
// once A is accepted, whatever B does, and is refused once A is refused, while B still waits for
// A's call to return and then goes into the kit, accepted or not.
TEST(ProcessingRuns, ACancelIsKeptOnlyForTheStartsUnansweredWhenItCame) {
  for (const Start first : {Start::Accepted, Start::Busy, Start::Failing, Start::Throwing}) {
    for (const Start second : {Start::Accepted, Start::Busy}) {
      SCOPED_TRACE(std::string("A ") + nameOf(first) + ", B " + nameOf(second));
      HostWithScriptedProcessor scripted;
      TestHost& host = scripted.host;
      ScriptedProcessor& processor = scripted.processor;
      std::promise<void> firstInside, firstGoes, secondInside, secondGoes;
      processor.queueStart(first);
      processor.queueStart(second);
      processor.duringNextStart([&] {
        firstInside.set_value();
        firstGoes.get_future().wait();
      });
      host.call("qagProcessImage", scripted.image(), "A");
      firstInside.get_future().wait();
      host.call("qagCancelImageProcess", "[]", "cancel");
      processor.duringNextStart([&] {
        secondInside.set_value();
        secondGoes.get_future().wait();
      });
      host.call("qagProcessImage", scripted.image(), "B");
      firstGoes.set_value();
      ASSERT_TRUE(host.delegate().waitFor("A", 1));
      secondInside.get_future().wait();
      const bool accepted = first == Start::Accepted;
      EXPECT_EQ(processor.cancels(), accepted ? 1 : 0);
      // A refused, the cancel's refusal comes from A's answer, while B is still inside.
      if (!accepted) {
        EXPECT_TRUE(host.delegate().waitFor("cancel", 1));
      }
      EXPECT_EQ(host.answersFor("cancel").size(), accepted ? 0u : 1u);
      secondGoes.set_value();
      ASSERT_TRUE(host.delegate().waitFor("B", 1));
      host.settle();
      EXPECT_EQ(host.answersFor("B").at(0).ok(), second == Start::Accepted);
      EXPECT_EQ(processor.cancels(), accepted ? 1 : 0);
      const std::vector<Answer> cancelAnswers = host.answersFor("cancel");
      if (accepted) {
        EXPECT_TRUE(cancelAnswers.empty());
      } else {
        ASSERT_EQ(cancelAnswers.size(), 1u);
        EXPECT_EQ(cancelAnswers[0].message, host::Value(kNoActiveProcess));
      }
    }
  }
}

// A start B sent while A is inside the processor's start goes in beside it, and its result comes
// before B's own start returns, while A may still be inside. Naming no output, it ends one run:
// A's where A was accepted, B is then under way; else B's own once B is accepted.
TEST(ProcessingRuns, AResultOfAStartMadeMeanwhileEndsOnlyOneRun) {
  for (const Start first : {Start::Accepted, Start::Busy, Start::Failing, Start::Throwing}) {
    SCOPED_TRACE(std::string("first start ") + nameOf(first));
    HostWithScriptedProcessor scripted;
    TestHost& host = scripted.host;
    ScriptedProcessor& processor = scripted.processor;
    std::promise<void> firstInside, firstGoes;
    processor.duringNextStart([&] {
      firstInside.set_value();
      firstGoes.get_future().wait();
    });
    processor.queueStart(first);
    processor.queueStart(Start::AcceptedAndDone);
    host.call("qagProcessImage", scripted.image(), "A");
    firstInside.get_future().wait();
    host.call("qagProcessImage", scripted.image(), "B");
    firstGoes.set_value();
    ASSERT_TRUE(host.delegate().waitFor("A", 1));
    ASSERT_TRUE(host.delegate().waitFor("B", 1));
    EXPECT_TRUE(host.answersFor("B").at(0).ok());
    host.settle();

    const bool underWay = first == Start::Accepted;
    EXPECT_EQ(host.services().engines().isProcessing(), underWay);
    EXPECT_TRUE(host.call("qagCancelImageProcess", "[]", "cancel"));
    host.settle();
    EXPECT_EQ(processor.cancels(), underWay ? 1 : 0);
    EXPECT_EQ(host.answersFor("cancel").size(), underWay ? 0u : 1u);
  }
}

// A delivery that throws for every answer it is given, as a host's may.
class ThrowingDelivery : public bridge::tvxPluginProtocol {
 public:
  void sendSuccessCallBack(host::Value, const bridge::CallbackId&) override { fail(); }
  void sendFailureCallBack(host::Value, const bridge::CallbackId&) override { fail(); }
  int calls() const { return calls_.load(); }

 private:
  void fail() {
    ++calls_;
    throw std::runtime_error("the host could not deliver");
  }
  std::atomic<int> calls_{0};
};

bool logHolds(TestHost& host, std::string_view text) {
  const std::vector<std::string> lines = host.platform().systemLog().lines();
  return std::ranges::any_of(
      lines, [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Each of the processor's four results, a success and a failure, delivered through a host that
// throws: the kit's thread gets nothing back, the event is logged by its name, and the run ends.
TEST(ProcessingRuns, AnEventWhoseDeliveryThrowsEndsOnItsKitThread) {
  using Callback = std::function<void(kit::tvxQADDelegate&, int status)>;
  struct Event {
    const char* name;
    Callback callback;
  };
  HostWithScriptedProcessor scripted;
  TestHost& host = scripted.host;
  ScriptedProcessor& processor = scripted.processor;
  const std::string input = host.storePicture(testPicture(6, 4));
  const std::shared_ptr<kit::tvxQAFImage> output =
      host.services().imageArray().getImageObjectWithID(input);
  const Event events[] = {
      {"imageOut", [&](kit::tvxQADDelegate& d, int status) { d.imageOut(status, "", output); }},
      {"processProgress",
       [&](kit::tvxQADDelegate& d, int status) { d.processProgress(status, "", input, 50); }},
      {"analysisComplete",
       [&](kit::tvxQADDelegate& d, int status) { d.analysisComplete(status, "", output); }},
      {"analysisProgress",
       [&](kit::tvxQADDelegate& d, int status) { d.analysisProgress(status, "", input, 50); }},
  };
  ASSERT_TRUE(host.answer("qamEnableLogging").ok());
  for (const char* listener :
       {"qagImageProcessorAddImageOutEventListener", "qagImageProcessorAddProcessProgressListener",
        "qagImageProcessorAddAnalysisCompleteListener",
        "qagImageProcessorAddAnalysisProgressListener"}) {
    host.answer(listener, "[]", "L");
  }
  ThrowingDelivery delivery;
  int deliveries = 0;
  for (const Event& event : events) {
    for (const int status : {standin::kSuccess, standin::kFileWriteFailed}) {
      SCOPED_TRACE(std::string(event.name) + (status == 0 ? " succeeding" : " failing"));
      ASSERT_TRUE(host.answer("qagProcessImage", scripted.image(), "A").ok());
      host.services().engines().setDelegate(&delivery);
      processor.onKitThread([&](kit::tvxQADDelegate& d) { event.callback(d, status); });
      EXPECT_EQ(delivery.calls(), ++deliveries);
      EXPECT_TRUE(logHolds(host, std::string(event.name) + " ended by an exception"));
      if (event.name == std::string_view("imageOut")) {
        EXPECT_FALSE(host.services().engines().isProcessing());
      } else {
        processor.deliver(standin::kSuccess);
      }
    }
  }
}

namespace fs = std::filesystem;

// A path below Documents whose absolute form is `length` bytes long and whose file name is
// `nameLength` bytes, in folders of at most 200 bytes.
std::string relativeOfLength(const std::string& documents, std::size_t length,
                             std::size_t nameLength) {
  std::string relative;
  std::size_t left = length - documents.size() - 1 - nameLength;
  while (left > 0) {
    std::size_t folder = std::min<std::size_t>(200, left - 1);
    if (left - folder - 1 == 1) --folder;  // no folder without a name after this one
    relative += std::string(folder, 'd') + "/";
    left -= folder + 1;
  }
  return relative + std::string(nameLength, 'p');
}

// How a run ends: in its start, or by the result of a start that was accepted.
struct Ending {
  const char* name;
  Start start;
  std::optional<int> result;  // the image-out's status, for a start that was accepted
};
const Ending kEndings[] = {
    {"a failing start", Start::Failing, std::nullopt},
    {"a throwing start", Start::Throwing, std::nullopt},
    {"a busy start", Start::Busy, std::nullopt},
    {"a failed write", Start::Accepted, standin::kFileWriteFailed},
    {"a cancelled run", Start::Accepted, standin::kProcessingCancelled},
    {"a success", Start::Accepted, standin::kSuccess},
};

// The kit writes at the private name it is given, and only a success moves that over the page's
// file; whatever else the run ends in, the page's file stays as it was, and nothing is left.
TEST(ProcessedOutput, OnlyASuccessReplacesTheFileThere) {
  for (const int representation : {kit::IMAGE_REP_FILE, kit::IMAGE_REP_BOTH}) {
    for (const std::size_t nameLength : {7, 245, 250, 255}) {
      for (const bool longestPath : {false, true}) {
        for (const Ending& ending : kEndings) {
          SCOPED_TRACE(
              std::string(ending.name) + " into " +
              (longestPath ? "the longest path" : "a name of " + std::to_string(nameLength)) +
              (representation == kit::IMAGE_REP_BOTH ? ", a file and a bitmap" : ", a file"));
          HostWithScriptedProcessor scripted;
          ScriptedProcessor& processor = scripted.processor;
          const std::string relative =
              longestPath ? relativeOfLength(scripted.host.documents(), PATH_MAX - 1, nameLength)
                          : "out/" + std::string(nameLength, 'n');
          const std::string target = scripted.processIntoFile(relative, representation);
          if (longestPath) {
            ASSERT_EQ(target.size(), std::size_t{PATH_MAX - 1});
          }
          writeFile(target, "old");

          // What the processor leaves at the path: its output, or part of one before it fails.
          const bool succeeds = ending.result == standin::kSuccess;
          const std::string_view written = succeeds ? "new" : "part";
          if (!ending.result)
            processor.duringNextStart([&] { writeFile(processor.outputOfStart(0), written); });
          processor.queueStart(ending.start);
          scripted.host.answer("qagProcessImage", scripted.image(), "A");
          if (ending.result) writeFile(processor.outputOfStart(0), written);
          if (ending.result) processor.deliver(*ending.result);
          EXPECT_EQ(processor.startsThatFoundAFile(), std::vector<bool>{false});
          EXPECT_EQ(contentOf(target), succeeds ? "new" : "old");
          EXPECT_EQ(namesIn(fs::path(target).parent_path()).size(), 1u);
          EXPECT_TRUE(namesIn(scripted.host.writersFolder()).empty());
          EXPECT_FALSE(scripted.host.services().engines().isProcessing());
        }
      }
    }
  }
}

std::string nameThatCannotBeDrawn() { throw std::runtime_error("no name to draw"); }

// A start whose private output name cannot be drawn, as drawing it throws: it fails, nothing of
// the run is left behind, and the next run's result settles that next run.
TEST(ProcessedOutput, AStartWhoseOutputNameCannotBeDrawnLeavesNoRun) {
  HostWithScriptedProcessor scripted;
  TestHost& host = scripted.host;
  const std::string target = scripted.processIntoFile("out/p.png");
  writeFile(target, "old");
  {
    const platform::NameSource previous = platform::replaceNameSource(&nameThatCannotBeDrawn);
    EXPECT_EQ(host.answer("qagProcessImage", scripted.image(), "A").message,
              host::Value(kParametersIncorrect));
    platform::replaceNameSource(previous);
  }
  EXPECT_TRUE(scripted.processor.startsThatFoundAFile().empty());
  EXPECT_EQ(contentOf(target), "old");

  ASSERT_TRUE(host.answer("qagProcessImage", scripted.image(), "B").ok());
  scripted.processor.deliver(standin::kFileWriteFailed);
  EXPECT_EQ(contentOf(target), "old");
  EXPECT_EQ(namesIn(host.documents() + "/out"), std::set<std::string>{"p.png"});
  EXPECT_FALSE(host.services().engines().isProcessing());
  EXPECT_EQ(host.answer("qagCancelImageProcess", "[]", "cancel").message,
            host::Value(kNoActiveProcess));
  EXPECT_EQ(scripted.processor.cancels(), 0);
}

TEST(ProcessedOutput, AFilePutBackNeverCoversANewerOutput) {
  // Each result settles its own run: a first run into out/a fails with part of its output
  // written, a second one into out/b succeeds, its result naming what it wrote. The failure, told
  // while either run may have been its, ends the first once the second has ended.
  {
    HostWithScriptedProcessor scripted;
    const std::string first = scripted.processIntoFile("out/a");
    writeFile(first, "old a");
    ASSERT_TRUE(scripted.host.answer("qagProcessImage", scripted.image(), "A").ok());
    const std::string second = scripted.processIntoFile("out/b");
    writeFile(second, "old b");
    ASSERT_TRUE(scripted.host.answer("qagProcessImage", scripted.image(), "B").ok());
    writeFile(scripted.processor.outputOfStart(0), "part");
    writeFile(scripted.processor.outputOfStart(1), "new b");
    scripted.processor.deliver(standin::kFileWriteFailed);
    scripted.processor.deliverNaming(standin::kSuccess, scripted.processor.outputOfStart(1));
    EXPECT_FALSE(scripted.host.services().engines().isProcessing());
    // The first run took a place in out/b as that was named; the second's move waits for it.
    scripted.host.settle();
    EXPECT_EQ(contentOf(first), "old a");
    EXPECT_EQ(contentOf(second), "new b");
    EXPECT_EQ(namesIn(scripted.host.documents() + "/out").size(), 2u);
  }
}

// A later start into the path of a run under way is answered by the processor while the first
// run holds the path, awaiting its result, which may also come during the later start; a later
// start sent while the first is inside the kit goes in beside it, and is answered whatever the
// first's call answers. Each start finds its private
// name empty, the page's file stays until a success is moved over it, and the path ends with the
// output of the last success, or the file from before both. A later start refused as busy leaves
// the first run under way, its output kept for its result.
TEST(ProcessedOutput, ALaterStartIntoThePathIsAnsweredWhileTheFirstRunHoldsIt) {
  struct Later {
    Start start;
    std::optional<int> result;
  };
  const Later kLater[] = {{Start::Accepted, standin::kSuccess},
                          {Start::Accepted, standin::kFileWriteFailed},
                          {Start::Busy, std::nullopt}};
  for (const Ending& ending : kEndings) {
    for (const bool firstEndsDuringLater : {false, true}) {
      if (firstEndsDuringLater && !ending.result) continue;
      for (const Later& later : kLater) {
        SCOPED_TRACE(std::string("the first run ends in ") + ending.name +
                     (firstEndsDuringLater ? " during the later start" : "") + ", the later is " +
                     nameOf(later.start) +
                     (later.result == standin::kSuccess ? " and succeeds"
                      : later.result                    ? " and fails"
                                                        : ""));
        HostWithScriptedProcessor scripted;
        TestHost& host = scripted.host;
        ScriptedProcessor& processor = scripted.processor;
        const std::string target = scripted.processIntoFile("out/p.png");
        writeFile(target, "old");
        const bool firstSucceeds = ending.result == standin::kSuccess;
        const std::string firstLeft = firstSucceeds ? "first" : "part";
        const bool busy = later.start == Start::Busy;
        processor.queueStart(ending.start);
        processor.queueStart(later.start);
        if (ending.result) {
          ASSERT_TRUE(host.answer("qagProcessImage", scripted.image(), "A").ok());
          writeFile(processor.outputOfStart(0), firstLeft);
          if (firstEndsDuringLater)
            processor.duringNextStart(
                [&] { processor.deliverNaming(*ending.result, processor.outputOfStart(0)); });
          host.call("qagProcessImage", scripted.image(), "B");
          host.settle(false);
          ASSERT_EQ(host.answersFor("B").size(), 1u);
          if (busy && !firstEndsDuringLater) {
            EXPECT_TRUE(host.services().engines().isProcessing());
            // What the first left stays at its private name for its result.
            EXPECT_EQ(contentOf(target), "old");
            EXPECT_EQ(contentOf(processor.outputOfStart(0)), firstLeft);
            EXPECT_EQ(namesIn(host.documents() + "/out").size(), 1u);
          }
          if (!firstEndsDuringLater)
            processor.deliverNaming(*ending.result, processor.outputOfStart(0));
        } else {
          // The later start goes to the kit beside the first, while that is still inside, and is
          // answered whatever the first's call then answers.
          std::promise<void> firstInside, firstGoes;
          processor.duringNextStart([&] {
            writeFile(processor.outputOfStart(0), "part");
            firstInside.set_value();
            firstGoes.get_future().wait();
          });
          host.call("qagProcessImage", scripted.image(), "A");
          firstInside.get_future().wait();
          host.call("qagProcessImage", scripted.image(), "B");
          ASSERT_TRUE(host.delegate().waitFor("B", 1));
          EXPECT_TRUE(host.answersFor("A").empty());
          EXPECT_EQ(contentOf(target), "old");  // what the first left lies at its own name
          firstGoes.set_value();
          ASSERT_TRUE(host.delegate().waitFor("A", 1));
          ASSERT_TRUE(host.delegate().waitFor("B", 1));
        }
        host.settle(false);
        const Answer answered = host.answersFor("B").at(0);
        if (busy) {
          EXPECT_EQ(answered.at("ErrorMsg"), host::Value(kBusy));
        } else {
          EXPECT_TRUE(answered.ok());
        }
        EXPECT_EQ(processor.startsThatFoundAFile(), (std::vector<bool>{false, false}));
        if (later.result) {
          EXPECT_TRUE(host.services().engines().isProcessing());
          EXPECT_EQ(contentOf(target), firstSucceeds ? "first" : "old");
          writeFile(processor.outputOfStart(1), "new");
          processor.deliverNaming(*later.result, processor.outputOfStart(1));
          host.settle();
        }
        const bool laterSucceeds = later.result == standin::kSuccess;
        EXPECT_EQ(contentOf(target), laterSucceeds ? "new" : firstSucceeds ? "first" : "old");
        EXPECT_EQ(namesIn(host.documents() + "/out"), std::set<std::string>{"p.png"});
        EXPECT_TRUE(namesIn(host.writersFolder()).empty());
        EXPECT_FALSE(host.services().engines().isProcessing());
      }
    }
  }
}

// How the kit writes each run's output: during its start, as a kit that processes inside the call
// and delivers the result later does, or as the run's result comes.
enum class Writing { DuringStart, AsResultComes };

// One of three starts into one path, each made while the runs before it hold the path.
struct StartIntoThePath {
  Start start = Start::Accepted;
  bool writes = true;  // its kit writes an output
};

// Makes the three starts into out/q.png over an old file, and then delivers the results of those
// accepted, the first's before the third start when `firstEndsEarly`: a success where `mix` has
// the run's bit, else `failure`. The kit names its outputs: a success names the run's own name,
// and a failure, which carries no image, is told and ends its run once the runs it may have been
// have all had a result. Checks that each start found the path empty, also after a
// refused start left something there, and that the path ends with the output of the last success
// that left one, or the old file when none did, with nothing left beside it.
void runThreeIntoOnePath(const StartIntoThePath (&starts)[3], Writing writing, bool firstEndsEarly,
                         int mix, int failure = standin::kFileWriteFailed, bool cancel = false) {
  const std::string names[] = {"A", "B", "C"};
  HostWithScriptedProcessor scripted;
  TestHost& host = scripted.host;
  ScriptedProcessor& processor = scripted.processor;
  const std::string target = scripted.processIntoFile("out/q.png");
  writeFile(target, "old");
  std::vector<int> accepted;
  const auto succeeds = [&](int run) { return (mix >> run & 1) != 0; };
  std::size_t delivered = 0;
  const auto deliverNext = [&] {
    const int run = accepted.at(delivered++);
    if (writing == Writing::AsResultComes && starts[run].writes)
      writeFile(processor.outputOfStart(run), (succeeds(run) ? "new " : "part ") + names[run]);
    processor.deliverNaming(succeeds(run) ? standin::kSuccess : failure,
                            processor.outputOfStart(run));
  };
  for (int run = 0; run < 3; ++run) {
    if (run == 2 && firstEndsEarly) {
      deliverNext();
    }
    const bool accepts = starts[run].start == Start::Accepted;
    processor.queueStart(starts[run].start);
    if (writing == Writing::DuringStart && starts[run].writes)
      processor.duringNextStart(
          [&, run] { writeFile(processor.outputOfStart(run), "new " + names[run]); });
    const Answer started = host.answer("qagProcessImage", scripted.image(), names[run]);
    EXPECT_EQ(started.ok(), accepts) << names[run];
    if (accepts) accepted.push_back(run);
  }
  if (cancel) {
    EXPECT_TRUE(host.call("qagCancelImageProcess", "[]", "cancel"));
    EXPECT_EQ(processor.cancels(), 1);
  }
  while (delivered < accepted.size()) deliverNext();
  host.settle();

  // A success that left nothing at the path takes nothing from it.
  std::string expected = "old";
  for (const int run : accepted) {
    if (succeeds(run) && starts[run].writes) expected = "new " + names[run];
  }
  EXPECT_EQ(contentOf(target), expected);
  EXPECT_EQ(namesIn(host.documents() + "/out"), std::set<std::string>{"q.png"});
  EXPECT_TRUE(namesIn(host.writersFolder()).empty());
  EXPECT_EQ(processor.startsThatFoundAFile(), std::vector<bool>(3, false));
  EXPECT_FALSE(host.services().engines().isProcessing());
  EXPECT_TRUE(host.answersFor("cancel").empty());
}

std::string mixName(int mix, int runs) {
  std::string name;
  for (int run = 0; run < runs; ++run) name += (mix >> run & 1) != 0 ? 'S' : 'F';
  return name;
}

// Three starts into one path, each accepted while the runs before it hold the path, with their
// results in every mix of success and failure, whichever way the kit writes.
TEST(ProcessedOutput,
     OverlappingRunsIntoAPathEndWithTheLastSuccessWhenTheKitWritesAtTheStartOrTheResult) {
  const StartIntoThePath starts[3];
  for (const Writing writing : {Writing::DuringStart, Writing::AsResultComes}) {
    for (const bool firstEndsEarly : {false, true}) {
      for (int mix = 0; mix < 8; ++mix) {
        SCOPED_TRACE(std::string(writing == Writing::DuringStart ? "written during the start"
                                                                 : "written as the result comes") +
                     (firstEndsEarly ? ", the first result before the third start" : "") +
                     ", results " + mixName(mix, 3));
        runThreeIntoOnePath(starts, writing, firstEndsEarly, mix);
      }
    }
  }
}

// The rarer ways of overlapping runs, the kit writing during the start: a later start refused, a
// start whose kit writes nothing (a success of its then takes nothing), and a cancel that reaches
// the kit, which ends the runs it does not finish as cancelled.
TEST(ProcessedOutput,
     OverlappingRunsIntoAPathEndWithTheLastSuccessWhereAStartIsRefusedOrWritesNothing) {
  struct Case {
    const char* name;
    StartIntoThePath starts[3];
    bool cancel = false;
  };
  const StartIntoThePath nothing{Start::Accepted, false}, busy{Start::Busy, false};
  const Case cases[] = {
      {"the second start refused", {{}, busy, {}}},
      {"the third start refused", {{}, {}, busy}},
      {"the second start failing", {{}, {Start::Failing, true}, {}}},
      {"the first writing nothing", {nothing, {}, {}}},
      {"the second writing nothing", {{}, nothing, {}}},
      {"the third writing nothing", {{}, {}, nothing}},
      {"a cancel", {{}, {}, {}}, true},
  };
  for (const Case& overlapping : cases) {
    int refused = 0;  // the runs whose results do not come
    for (int run = 0; run < 3; ++run) {
      if (overlapping.starts[run].start != Start::Accepted) refused |= 1 << run;
    }
    for (const bool firstEndsEarly : {false, true}) {
      for (int mix = 0; mix < 8; ++mix) {
        if ((mix & refused) != 0 || (overlapping.cancel && firstEndsEarly)) continue;
        SCOPED_TRACE(std::string(overlapping.name) +
                     (firstEndsEarly ? ", the first result before the third start" : "") +
                     ", results " + mixName(mix, 3));
        runThreeIntoOnePath(
            overlapping.starts, Writing::DuringStart, firstEndsEarly, mix,
            overlapping.cancel ? standin::kProcessingCancelled : standin::kFileWriteFailed,
            overlapping.cancel);
      }
    }
  }
}

// A start that the processor refuses holds its path, with the old file back, until the page has
// heard the refusal: a writer that asks for the path as the refusal is answered waits for it.
TEST(ProcessedOutput, ARefusedStartHoldsItsPathUntilTheRefusalIsAnswered) {
  for (const Start start : {Start::Busy, Start::Failing}) {
    SCOPED_TRACE(std::string("a start ") + nameOf(start));
    HostWithScriptedProcessor scripted;
    TestHost& host = scripted.host;
    const std::string target = scripted.processIntoFile("out/p.png");
    writeFile(target, "old");
    bool answering = false, ranWhileAnswering = false, ran = false;
    std::string heard;
    AnswerStep probe(host, "A", [&](bool) {
      heard = contentOf(target);
      answering = true;
      platform::whenPathFree(
          target,
          [&](platform::PathHold) {
            ran = true;
            ranWhileAnswering = answering;
          },
          [](platform::Block block) { block(); });
      answering = false;
    });
    // The dispatcher makes itself the delegate as it forwards the start.
    scripted.processor.duringNextStart([&] { host.services().engines().setDelegate(&probe); });
    scripted.processor.queueStart(start);
    host.call("qagProcessImage", scripted.image(), "A");
    host.settle();
    ASSERT_EQ(host.answersFor("A").size(), 1u);
    EXPECT_FALSE(host.answersFor("A").at(0).ok());
    EXPECT_EQ(heard, "old");
    EXPECT_TRUE(ran);
    EXPECT_FALSE(ranWhileAnswering);
    EXPECT_EQ(contentOf(target), "old");
    EXPECT_EQ(namesIn(host.documents() + "/out"), std::set<std::string>{"p.png"});
  }
}

// A change of the path sent while a start is inside the processor is answered at once, the kit
// then holding the change's name; it leads the starts after it, each of which takes a name of its
// own in the new file.
TEST(ProcessedOutput, AChangeOfThePathDuringAStartIsAnsweredAtOnceAndLeadsTheStartsAfterIt) {
  HostWithScriptedProcessor scripted;
  TestHost& host = scripted.host;
  ScriptedProcessor& processor = scripted.processor;
  const std::string first = scripted.processIntoFile("out/p.png");
  const std::string second = host.documents() + "/out/q.png";
  writeFile(first, "old p");
  writeFile(second, "old q");
  std::promise<void> inside, goOn;
  processor.duringNextStart([&] {
    inside.set_value();
    goOn.get_future().wait();
  });
  host.call("qagProcessImage", scripted.image(), "A");
  inside.get_future().wait();
  const std::optional<std::string> startsName = processor.getProcesedImageFilePath();
  endsOrFails([&] { host.call("qagSpecifyProcessedImageFilePath", R"(["out/q.png"])", "change"); },
              "the change waited for the start inside the processor");
  ASSERT_EQ(host.answersFor("change").size(), 1u);
  EXPECT_TRUE(host.answersFor("change").at(0).ok());
  EXPECT_TRUE(host.answersFor("A").empty());
  const std::optional<std::string> changeName = processor.getProcesedImageFilePath();
  goOn.set_value();
  ASSERT_TRUE(host.delegate().waitFor("A", 1));
  ASSERT_TRUE(changeName);
  EXPECT_NE(changeName, startsName);
  EXPECT_EQ(changeName->rfind(host.writersFolder() + "/", 0), 0u);
  std::optional<std::string> seen;
  processor.duringNextStart([&] { seen = processor.getProcesedImageFilePath(); });
  host.call("qagProcessImage", scripted.image(), "C");
  ASSERT_TRUE(host.delegate().waitFor("C", 1));
  host.settle();
  EXPECT_TRUE(host.answersFor("A").at(0).ok());
  EXPECT_TRUE(host.answersFor("C").at(0).ok());
  ASSERT_TRUE(seen);
  EXPECT_NE(seen, changeName);
  EXPECT_EQ(seen->rfind(host.writersFolder() + "/", 0), 0u);
  EXPECT_EQ(processor.startsThatFoundAFile(), (std::vector<bool>{false, false}));

  // With two runs under way and nothing written, a result naming no output moves nothing, and a
  // success of a file output is then the write failure.
  processor.deliver(standin::kSuccess);
  EXPECT_EQ(contentOf(first), "old p");
  EXPECT_EQ(contentOf(second), "old q");
  // Only A may have written the change's name: a result naming it is A's, and C, which the told
  // result may then alone have been, ends with it.
  writeFile(*changeName, "new q");
  processor.deliverNaming(standin::kSuccess, *changeName);
  host.settle();
  EXPECT_EQ(contentOf(first), "old p");
  EXPECT_EQ(contentOf(second), "new q");
  EXPECT_FALSE(host.services().engines().isProcessing());
  EXPECT_EQ(namesIn(host.documents() + "/out"), (std::set<std::string>{"p.png", "q.png"}));
}

// A start into the path while the result of the run before it is being delivered, the path still
// held for it, goes to the processor and is answered before the delivery ends; its own run then
// ends with the path as any run does.
TEST(ProcessedOutput, AStartIsAnsweredWhileTheResultBeforeItIsDelivered) {
  HostWithScriptedProcessor scripted;
  TestHost& host = scripted.host;
  ScriptedProcessor& processor = scripted.processor;
  const std::string target = scripted.processIntoFile("out/p.png");
  writeFile(target, "old");
  ASSERT_TRUE(host.answer("qagImageProcessorAddImageOutEventListener", "[]", "L").ok());
  ASSERT_TRUE(host.answer("qagProcessImage", scripted.image(), "A").ok());
  writeFile(processor.outputOfStart(0), "part");
  std::promise<void> delivering, delivered;
  AnswerStep step(host, "L", [&, done = delivered.get_future().share()](bool) {
    delivering.set_value();
    done.wait();
  });
  host.services().engines().setDelegate(&step);
  std::thread kitThread([&] { processor.deliver(standin::kFileWriteFailed); });
  delivering.get_future().wait();
  host.call("qagProcessImage", scripted.image(), "B");
  const bool answered = host.delegate().waitFor("B", 1);
  delivered.set_value();
  kitThread.join();
  ASSERT_TRUE(answered);
  EXPECT_TRUE(host.answersFor("B").at(0).ok());
  EXPECT_EQ(processor.startsThatFoundAFile(), (std::vector<bool>{false, false}));
  writeFile(processor.outputOfStart(1), "new");
  processor.deliver(standin::kSuccess);
  host.settle();
  EXPECT_EQ(contentOf(target), "new");
  EXPECT_EQ(namesIn(host.documents() + "/out"), std::set<std::string>{"p.png"});
}

// Starts that come while another writer holds their path go to the processor at once and are
// answered; each takes a place of its own behind the writer, and their failures leave the file
// as it was once the writer lets it go.
TEST(ProcessedOutput, StartsBehindAnotherWriterAreAnsweredAtOnce) {
  HostWithScriptedProcessor scripted;
  TestHost& host = scripted.host;
  ScriptedProcessor& processor = scripted.processor;
  const std::string target = scripted.processIntoFile("out/p.png");
  writeFile(target, "old");
  platform::PathHold write = holdOf(target);
  ASSERT_TRUE(write.held());
  host.call("qagProcessImage", scripted.image(), "A");
  host.call("qagProcessImage", scripted.image(), "B");
  host.settle();
  ASSERT_EQ(host.answersFor("A").size(), 1u);
  ASSERT_EQ(host.answersFor("B").size(), 1u);
  EXPECT_TRUE(host.answersFor("A").at(0).ok());
  EXPECT_TRUE(host.answersFor("B").at(0).ok());
  EXPECT_EQ(platform::writersWaitingFor(target), 2u);
  EXPECT_EQ(processor.startsThatFoundAFile(), (std::vector<bool>{false, false}));
  processor.deliver(standin::kFileWriteFailed);
  processor.deliver(standin::kFileWriteFailed);
  write.release();
  host.settle();
  EXPECT_EQ(contentOf(target), "old");
  EXPECT_EQ(namesIn(host.documents() + "/out"), std::set<std::string>{"p.png"});
  EXPECT_FALSE(pathHeld(target));
}

// A result that comes while the only start is still inside the kit is owed to that start, as
// what it said: once the start returns accepted, a failure ends the run as a failure and what the
// kit left at the run's name goes, and a success moves it in.
TEST(ProcessedOutput, AResultOwedWhileTheStartIsInsideTheKitEndsItsRunAsItSaid) {
  for (const int status : {standin::kFileWriteFailed, standin::kSuccess}) {
    SCOPED_TRACE(status == standin::kSuccess ? "a success" : "a failure");
    HostWithScriptedProcessor scripted;
    TestHost& host = scripted.host;
    ScriptedProcessor& processor = scripted.processor;
    const std::string target = scripted.processIntoFile("out/p.png");
    writeFile(target, "old");
    processor.duringNextStart([&] {
      writeFile(processor.outputOfStart(0), "written");
      processor.deliver(status);
    });
    ASSERT_TRUE(host.answer("qagProcessImage", scripted.image(), "A").ok());
    host.settle();
    EXPECT_EQ(contentOf(target), status == standin::kSuccess ? "written" : "old");
    EXPECT_TRUE(namesIn(host.writersFolder()).empty());
    EXPECT_FALSE(host.services().engines().isProcessing());
  }
}

// A result that comes while a start is inside the kit, which then refuses it, was none of the
// plugin's runs': the next run accepted stays under way until its own result, which moves its
// output in.
TEST(ProcessedOutput, AResultOwedToAStartThatIsRefusedEndsNoLaterRun) {
  HostWithScriptedProcessor scripted;
  TestHost& host = scripted.host;
  ScriptedProcessor& processor = scripted.processor;
  const std::string target = scripted.processIntoFile("out/p.png");
  writeFile(target, "old");
  processor.queueStart(Start::Busy);
  processor.duringNextStart([&] { processor.deliver(standin::kFileWriteFailed); });
  EXPECT_EQ(host.answer("qagProcessImage", scripted.image(), "A").at("ErrorMsg"),
            host::Value(kBusy));
  ASSERT_TRUE(host.answer("qagProcessImage", scripted.image(), "B").ok());
  EXPECT_TRUE(host.services().engines().isProcessing());
  writeFile(processor.outputOfStart(1), "new");
  processor.deliver(standin::kSuccess);
  host.settle();
  EXPECT_EQ(contentOf(target), "new");
  EXPECT_FALSE(host.services().engines().isProcessing());
  EXPECT_TRUE(namesIn(host.writersFolder()).empty());
}

// A run R into a.png is under way as the page names p.png for the output, which a run S holds
// while an image write waits behind it: the runs' places for the new name come behind the write,
// so the success naming the new name lands after the write's picture even though its result
// comes while S still holds the file. S's failure, which names nothing, is told while either run
// may have been its; the success naming the new name settles the first run that may have written
// it, and the failure then ends the other.
TEST(ProcessedOutput, ARunUnderWayAsThePageNamesAHeldFileLandsAfterTheWriterWaitingThere) {
  HostWithScriptedProcessor scripted;
  TestHost& host = scripted.host;
  ScriptedProcessor& processor = scripted.processor;
  const std::string target = scripted.processIntoFile("out/p.png");
  writeFile(target, "old");
  ASSERT_TRUE(host.answer("qagProcessImage", scripted.image(), "S").ok());
  const std::string picture = host.storePicture(testPicture(6, 4));
  host.call("qafImageWriteToFile",
            R"([{"imageID": ")" + picture + R"(", "filePath": "out/p.png"}])", "W");
  host.settle();
  EXPECT_EQ(platform::writersWaitingFor(target), 1u);
  scripted.processIntoFile("out/a.png");
  ASSERT_TRUE(host.answer("qagProcessImage", scripted.image(), "R").ok());
  scripted.processIntoFile("out/p.png");
  const std::optional<std::string> changeName = processor.getProcesedImageFilePath();
  ASSERT_TRUE(changeName);
  // The write, then a place each for S and R.
  EXPECT_EQ(platform::writersWaitingFor(target), 3u);

  writeFile(*changeName, "R's output");
  processor.deliver(standin::kFileWriteFailed);             // S's
  processor.deliverNaming(standin::kSuccess, *changeName);  // R's, at the name of the change
  host.settle();
  ASSERT_EQ(host.answersFor("W").size(), 1u);
  EXPECT_TRUE(host.answersFor("W")[0].ok());
  EXPECT_EQ(contentOf(target), "R's output");
  EXPECT_FALSE(host.services().engines().isProcessing());
  EXPECT_FALSE(fs::exists(host.documents() + "/out/a.png"));
  EXPECT_TRUE(namesIn(host.writersFolder()).empty());
  EXPECT_FALSE(pathHeld(target));
}

}  // namespace
}  // namespace webshell::testing
