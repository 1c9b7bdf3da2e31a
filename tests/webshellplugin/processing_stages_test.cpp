// Processing over the stand-in processor, with the test acting at a stage of its work or at an
// answer on its way to the page: what a cancel meets, and what the path holds when the image-out
// listener hears the run's end.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "answer_steps.h"
#include "folder_contents.h"
#include "test_host.h"
#include "webshellplugin/bridge/engines/engines.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/kit/enums.h"
#include "webshellplugin/platform/path_holds.h"
#include "webshellplugin/standin/error_codes.h"
#include "webshellplugin/standin/thread_role.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;
using standin::ProcessingStage;

constexpr const char* kNoActiveProcess = "There is no active process to cancel.";

// Holds each thread that reaches a stage until the test lets that arrival go; arrivals count
// from 1.
class StageGate {
 public:
  StageGate(standin::ImageProcessor& processor, ProcessingStage stage)
      : processor_(processor), stage_(stage) {
    processor_.onStage([this](ProcessingStage reached) {
      if (reached != stage_) return;
      std::unique_lock lock(mutex_);
      const int arrival = ++arrivals_;
      changed_.notify_all();
      changed_.wait(lock, [&] { return allOpen_ || opened_.contains(arrival); });
    });
  }
  ~StageGate() {
    {
      std::lock_guard lock(mutex_);
      allOpen_ = true;
      changed_.notify_all();
    }
    processor_.onStage({});
  }
  StageGate(const StageGate&) = delete;
  StageGate& operator=(const StageGate&) = delete;

  void waitUntilHeld(int arrival = 1) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return arrivals_ >= arrival; });
  }
  void open(int arrival = 1) {
    std::lock_guard lock(mutex_);
    opened_.insert(arrival);
    changed_.notify_all();
  }

 private:
  standin::ImageProcessor& processor_;
  const ProcessingStage stage_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int arrivals_ = 0;
  std::set<int> opened_;
  bool allOpen_ = false;
};

struct StandinProcessing {
  StandinProcessing() {
    EXPECT_TRUE(host.answer("qagImageProcessorAddImageOutEventListener", "[]", "L").ok());
  }
  std::string image() { return "[\"" + host.storePicture(testPicture(8, 6)) + "\"]"; }
  // Has the processor write its output into out/p.png, which holds "old", and answers its path.
  std::string intoOldFile() {
    processor.setProcessedImageRepresentation(kit::IMAGE_REP_FILE);
    EXPECT_TRUE(host.answer("qagSpecifyProcessedImageFilePath", "[\"out/p.png\"]").ok());
    const std::string path = host.documents() + "/out/p.png";
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << "old";
    return path;
  }
  std::vector<Answer> events() {
    std::vector<Answer> answers = host.answersFor("L");
    answers.erase(answers.begin());  // the registration
    return answers;
  }
  bool cancelRefused() {
    const std::vector<Answer> answers = host.answersFor("cancel");
    return answers.size() == 1 && answers[0].message == host::Value(kNoActiveProcess);
  }

  TestHost host;
  standin::ImageProcessor& processor = host.kit().processor();
};

// The percentages heard from the progress listener after its registration.
std::vector<int> progressHeard(TestHost& host) {
  std::vector<int> percents;
  const std::vector<Answer> answers = host.answersFor("P");
  for (std::size_t index = 1; index < answers.size(); ++index) {
    percents.push_back(static_cast<int>(*answers[index].at("ProgressPercent").asInteger()));
  }
  return percents;
}

// A cancelled run reports the progress of the stages before the cancel only, and leaves the
// processor free for the next start.
TEST(ProcessingStages, ACancelAsAStageBeginsEndsTheRunThereAndKeepsTheOldFile) {
  struct Row {
    ProcessingStage stage;
    std::vector<int> progress;
  };
  const Row rows[] = {{ProcessingStage::Turning, {}},
                      {ProcessingStage::Converting, {0}},
                      {ProcessingStage::Writing, {0, 50}}};
  for (const Row& row : rows) {
    SCOPED_TRACE("a cancel as stage " + std::to_string(static_cast<int>(row.stage)) + " begins");
    StandinProcessing processing;
    TestHost& host = processing.host;
    const std::string target = processing.intoOldFile();
    ASSERT_TRUE(host.answer("qagImageProcessorAddProcessProgressListener", "[]", "P").ok());
    StageGate gate(processing.processor, row.stage);
    host.call("qagProcessImage", processing.image(), "A");
    gate.waitUntilHeld();
    ASSERT_TRUE(host.delegate().waitFor("A", 1));
    EXPECT_TRUE(host.answersFor("A").at(0).ok());
    host.call("qagCancelImageProcess", "[]", "cancel");
    gate.open();
    host.settle();
    EXPECT_TRUE(host.answersFor("cancel").empty());
    const std::vector<Answer> events = processing.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].status, host::ResultStatus::Error);
    EXPECT_EQ(events[0].at("ErrorMsg"),
              host::Value(host.kit().errors().findErrMsg(standin::kProcessingCancelled)));
    EXPECT_EQ(progressHeard(host), row.progress);
    EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(1));
    EXPECT_EQ(contentOf(target), "old");
    EXPECT_EQ(namesIn(host.documents() + "/out"), std::set<std::string>{"p.png"});
    EXPECT_FALSE(host.services().engines().isProcessing());

    gate.open(2);
    EXPECT_TRUE(host.answer("qagProcessImage", processing.image(), "again").ok());
    ASSERT_EQ(processing.events().size(), 2u);
    EXPECT_TRUE(processing.events()[1].ok());
    EXPECT_NE(contentOf(target), "old");
  }
}

// The run is under way once its start is answered: a cancel that the page sends on hearing the
// answer reaches the processor.
TEST(ProcessingStages, ACancelSentOnTheStartsAnswerReachesTheProcessor) {
  StandinProcessing processing;
  TestHost& host = processing.host;
  processing.processor.hold();
  StageGate reading(processing.processor, ProcessingStage::Reading);
  host.call("qagProcessImage", processing.image(), "A");
  reading.waitUntilHeld();
  AnswerStep onAnswer(host, "A", [&](bool) { host.call("qagCancelImageProcess", "[]", "cancel"); });
  host.services().engines().setDelegate(&onAnswer);
  reading.open();
  ASSERT_TRUE(host.delegate().waitFor("A", 1));
  processing.processor.release();
  host.settle();
  EXPECT_TRUE(host.answersFor("cancel").empty());
  const std::vector<Answer> events = processing.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].at("ErrorMsg"),
            host::Value(host.kit().errors().findErrMsg(standin::kProcessingCancelled)));
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(1));
}

// A cancel sent while the start reads its picture waits for the start's answer, and ends the run
// once the start has been accepted: alone, and as the later of two starts into one file, sent once
// the first has been answered and its run has ended. The file that lay there before the cancelled
// run stays.
TEST(ProcessingStages, ACancelWhileTheStartReadsItsPictureEndsTheRunOnceAccepted) {
  for (const bool afterAnEarlierRun : {false, true}) {
    SCOPED_TRACE(afterAnEarlierRun ? "after an earlier run" : "alone");
    StandinProcessing processing;
    TestHost& host = processing.host;
    standin::ImageProcessor& processor = processing.processor;
    const std::string target = processing.intoOldFile();
    StageGate reading(processor, ProcessingStage::Reading);
    int arrival = 1;
    if (afterAnEarlierRun) {
      host.call("qagProcessImage", processing.image(), "A");
      reading.waitUntilHeld(arrival);
      reading.open(arrival++);
      ASSERT_TRUE(host.delegate().waitFor("A", 1));
      EXPECT_TRUE(host.answersFor("A").at(0).ok());
      ASSERT_TRUE(host.delegate().waitFor("L", 2));
      EXPECT_TRUE(host.answersFor("L").at(1).ok());
    }
    processor.hold();
    host.call("qagProcessImage", processing.image(), "B");
    reading.waitUntilHeld(arrival);
    host.call("qagCancelImageProcess", "[]", "cancel");
    EXPECT_TRUE(host.answersFor("cancel").empty());
    reading.open(arrival);
    ASSERT_TRUE(host.delegate().waitFor("B", 1));
    EXPECT_TRUE(host.answersFor("B").at(0).ok());
    processor.release();
    host.settle();
    EXPECT_TRUE(host.answersFor("cancel").empty());
    const std::vector<Answer> events = processing.events();
    ASSERT_EQ(events.size(), afterAnEarlierRun ? 2u : 1u);
    EXPECT_EQ(events.back().at("ErrorMsg"),
              host::Value(host.kit().errors().findErrMsg(standin::kProcessingCancelled)));
    EXPECT_FALSE(host.services().engines().isProcessing());
    // The earlier run's output, else the file from before.
    EXPECT_EQ(contentOf(target) == "old", !afterAnEarlierRun);
    EXPECT_EQ(namesIn(host.documents() + "/out"), std::set<std::string>{"p.png"});
  }
}

// The listener hears a run's end once the path is settled: the output of a success moved in, or
// the old file still there after a failure, and nothing beside it.
TEST(ProcessingStages, TheImageOutListenerFindsThePathSettled) {
  for (const bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds ? "a success" : "a failed write");
    StandinProcessing processing;
    TestHost& host = processing.host;
    const std::string target = processing.intoOldFile();
    if (!succeeds) processing.processor.scriptProcessingFailure(standin::kFileWriteFailed);
    processing.processor.hold();
    host.call("qagProcessImage", processing.image(), "A");
    ASSERT_TRUE(host.delegate().waitFor("A", 1));
    EXPECT_TRUE(host.answersFor("A").at(0).ok());
    std::string heard;
    std::set<std::string> namesHeard;
    AnswerStep onEvent(host, "L", [&](bool) {
      heard = contentOf(target);
      namesHeard = namesIn(host.documents() + "/out");
    });
    host.services().engines().setDelegate(&onEvent);
    processing.processor.release();
    host.settle();
    ASSERT_EQ(processing.events().size(), 1u);
    EXPECT_EQ(processing.events()[0].ok(), succeeds);
    if (succeeds) {
      EXPECT_NE(heard, "old");
      EXPECT_NE(heard, "(none)");
    } else {
      EXPECT_EQ(heard, "old");
    }
    EXPECT_EQ(namesHeard, std::set<std::string>{"p.png"});
  }
}

// The stand-in takes its output's path once it has read the picture: a change of the path sent
// while it reads is answered at once, and the run writes at the change's name. The run holds the
// new file from the change, so its output lands there, and an image write into it asked after the
// change waits for the run's end and lands after it; the file named at its start keeps its bytes.
TEST(ProcessingStages, AFileNamedWhileTheStartReadsItsPictureIsHeldForTheRun) {
  constexpr auto kGiveUp = std::chrono::seconds(20);
  StandinProcessing processing;
  TestHost& host = processing.host;
  const std::string first = processing.intoOldFile();
  const std::string named = host.documents() + "/out/q.png";
  writeFile(named, "old q");
  StageGate reading(processing.processor, ProcessingStage::Reading);
  processing.processor.hold();
  host.call("qagProcessImage", processing.image(), "A");
  reading.waitUntilHeld();
  host.call("qagSpecifyProcessedImageFilePath", R"(["out/q.png"])", "change");
  ASSERT_EQ(host.answersFor("change").size(), 1u);
  EXPECT_TRUE(host.answersFor("change").at(0).ok());
  EXPECT_TRUE(host.answersFor("A").empty());
  reading.open();
  ASSERT_TRUE(host.delegate().waitFor("A", 1));
  EXPECT_TRUE(host.answersFor("A").at(0).ok());
  const std::string written = host.storePicture(testPicture(5, 3));
  host.call("qafImageWriteToFile",
            R"([{"imageID": ")" + written + R"(", "filePath": "out/q.png"}])", "write");
  const auto asked = std::chrono::steady_clock::now();
  while (platform::writersWaitingFor(named) == 0 &&
         std::chrono::steady_clock::now() - asked < kGiveUp) {
    std::this_thread::yield();
  }
  EXPECT_EQ(platform::writersWaitingFor(named), 1u);
  EXPECT_TRUE(host.answersFor("write").empty());
  processing.processor.release();
  host.settle();
  const std::vector<Answer> events = processing.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].ok());
  const host::Value* output = events[0].message.find("filePath");
  ASSERT_TRUE(output);
  EXPECT_EQ(*output, host::Value("out/q.png"));
  ASSERT_EQ(host.answersFor("write").size(), 1u);
  EXPECT_TRUE(host.answersFor("write").at(0).ok());
  EXPECT_EQ(contentOf(first), "old");
  const std::optional<platform::PlatformImage> picture = host.platform().codec().loadFile(named);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 5);
  EXPECT_EQ(picture->height(), 3);
  EXPECT_EQ(namesIn(host.documents() + "/out"), (std::set<std::string>{"p.png", "q.png"}));
}

// A kit may end an analysis with success and no image: there is nothing to describe, and the
// listener hears nothing.
TEST(ProcessingStages, ASuccessfulAnalysisWithoutAnImageSendsNothing) {
  StandinProcessing processing;
  TestHost& host = processing.host;
  ASSERT_TRUE(host.answer("qagImageProcessorAddAnalysisCompleteListener", "[]", "Q").ok());
  std::thread kit([&] {
    const standin::ThreadRoleScope role(standin::ThreadRole::Kit);
    host.services().engines().analysisComplete(standin::kSuccess, "", nullptr);
  });
  kit.join();
  host.settle();
  EXPECT_EQ(host.answersFor("Q").size(), 1u);
  EXPECT_EQ(host.answer("qafGetTotalImages").message, host::Value(0));
}

}  // namespace
}  // namespace webshell::testing
