// Runs that share an output file, through their starts and through the joins of a change of the
// output's path: which run each result settles, what each file ends with, and where the runs
// take their turns among the file's other writers. Every order is forced by the test's gates and
// answers, never by a time.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "answer_steps.h"
#include "folder_contents.h"
#include "path_probes.h"
#include "taken_starts.h"
#include "test_host.h"
#include "webshellplugin/bridge/engines/engines.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/kit/enums.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/platform/path_holds.h"
#include "webshellplugin/standin/environment.h"
#include "webshellplugin/standin/error_codes.h"
#include "webshellplugin/standin/image.h"
#include "webshellplugin/standin/thread_role.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

// Only a fault makes a wait last this long; it then fails the test rather than hanging it.
constexpr auto kGiveUp = std::chrono::seconds(20);

// When the kit writes a run's output.
enum class Write { None, AtStart, AtResult };

// A processor whose starts the test may hold inside the call, and whose results the test ends in
// the order it chooses. A run's output is "out" and the run's name, written inside its start
// before it returns, or as its result comes: at the path its start read or, for a kit that reads
// its settings late, at the path named then.
class GatedProcessor : public TakenStarts {
 public:
  explicit GatedProcessor(standin::Environment& kit) : TakenStarts(kit), kit_(kit) {}

  bool readsLate = false;
  // The next start's name, when it writes, and whether it stays inside until `letOut`.
  void planNext(std::string name, Write write, bool held = false) {
    std::lock_guard lock(mutex_);
    auto start = std::make_shared<Start>();
    start->name = std::move(name);
    start->write = write;
    start->held = held;
    planned_.push_back(start);
    starts_.push_back(std::move(start));
  }
  bool waitInside(std::size_t start) {
    return startAt(start).inside.get_future().wait_for(kGiveUp) == std::future_status::ready;
  }
  void letOut(std::size_t start) { startAt(start).out.set_value(); }
  // Ends the run of the `start`-th start with `status`, from a kit thread; returns once the
  // result has been delivered.
  void end(std::size_t start, int status) {
    Start& ended = startAt(start);
    std::thread kitThread([&] {
      const standin::ThreadRoleScope role(standin::ThreadRole::Kit);
      const std::optional<std::string> path = readsLate ? getProcesedImageFilePath() : ended.path;
      if (ended.write == Write::AtResult && path) writeFile(*path, "out " + ended.name);
      std::shared_ptr<kit::tvxQAFImage> output;
      if (status == standin::kSuccess) output = kit_.makeImage(testPicture(4, 2));
      if (const auto delegate = listener().lock()) delegate->imageOut(status, "", output);
    });
    kitThread.join();
  }

 private:
  struct Start {
    std::string name;
    Write write = Write::None;
    bool held = false;
    std::optional<std::string> path;
    std::promise<void> inside, out;
  };
  Start& startAt(std::size_t start) {
    std::lock_guard lock(mutex_);
    return *starts_.at(start);
  }
  int start(std::shared_ptr<kit::tvxQAFImage>, Configuration) override {
    std::shared_ptr<Start> taken;
    {
      std::lock_guard lock(mutex_);
      taken = planned_.front();
      planned_.erase(planned_.begin());
    }
    taken->path = getProcesedImageFilePath();
    taken->inside.set_value();
    if (taken->held) {
      EXPECT_EQ(taken->out.get_future().wait_for(kGiveUp), std::future_status::ready);
    }
    if (taken->write == Write::AtStart && taken->path)
      writeFile(*taken->path, "out " + taken->name);
    return standin::kSuccess;
  }

  standin::Environment& kit_;
  std::mutex mutex_;
  std::vector<std::shared_ptr<Start>> planned_, starts_;
};

class GatedKit : public standin::Environment {
 public:
  kit::tvxQAGImageProcessor& imageProcessorInstance() override { return processor; }
  GatedProcessor processor{*this};
};

// A host over the gated kit with an image-out listener at "L", writing into out/p.png and
// out/q.png over old files.
struct GatedHost {
  GatedHost()
      : owned(std::make_unique<GatedKit>()),
        processor(owned->processor),
        host(std::make_unique<TestHost>(std::move(owned))) {
    for (const char* name : {"p", "q"}) writeFile(path(name), std::string("old ") + name);
    EXPECT_TRUE(host->answer("qagImageProcessorAddImageOutEventListener", "[]", "L").ok());
    EXPECT_TRUE(host->answer("qagImageProcessorSetOptions",
                             R"([{"ProcessedImage": {"representation": "IMAGE_REP_FILE"},
                                  "BasicSettingsProfile": {}}])")
                    .ok());
    input = "[\"" + host->storePicture(testPicture(6, 4)) + "\"]";
  }
  ~GatedHost() { host->settle(); }

  std::string path(const std::string& name) const {
    return host->documents() + "/out/" + name + ".png";
  }
  // Named at once, while runs are under way too.
  void name(const std::string& file) {
    const std::string callback = "name " + file + std::to_string(++names);
    host->call("qagSpecifyProcessedImageFilePath", "[\"out/" + file + ".png\"]", callback);
    ASSERT_EQ(host->answersFor(callback).size(), 1u);
    EXPECT_TRUE(host->answersFor(callback).at(0).ok());
  }
  void start(const std::string& callback) { host->call("qagProcessImage", input, callback); }
  bool answered(const std::string& callback) {
    return host->delegate().waitFor(callback, 1) && host->answersFor(callback).at(0).ok();
  }
  void writeImage(const std::string& file, const std::string& callback) {
    const std::string imageID = host->storePicture(testPicture(5, 3));
    host->call("qafImageWriteToFile",
               R"([{"imageID": ")" + imageID + R"(", "filePath": "out/)" + file + R"(.png"}])",
               callback);
  }

  std::unique_ptr<GatedKit> owned;
  GatedProcessor& processor;
  std::unique_ptr<TestHost> host;
  std::string input;
  int names = 0;
};

// What the plugin can know of a run, in the order its starts were made.
struct PlannedRun {
  std::string name;
  Write write = Write::None;
  bool succeeds = false;  // as the kit ends it
};

// One output as it appears at a file, and the runs that may have left it as far as the plugin
// can tell: those into the file under way then, or only the starts inside the kit and the run
// that the result then settles, while a start into the file is inside the kit.
struct Appeared {
  std::string content;
  std::set<std::size_t> mayBeOf;
  std::size_t owner;  // the start's run, or the run that the result it came with settles
};

// Runs A into p.png, which joins q.png as it is named, and one or two runs into q.png started
// after it: over a kit that holds A inside its start while the others are started and accepted,
// or over a kit that accepts each at once and reads its settings only at the result. The kit
// ends the runs in `order`; each result settles the run accepted first of those left, and an
// output written as a result comes is that result's. Checks each file: it ends with the latest
// output that a run answered success may have left, or else its old bytes, and never with its
// old bytes once a run answered success left an output there.
void runShared(bool late, const std::vector<PlannedRun>& runs,
               const std::vector<std::size_t>& order) {
  GatedHost gated;
  GatedProcessor& processor = gated.processor;
  processor.readsLate = late;
  const std::size_t count = runs.size();
  std::vector<std::set<std::string>> shares(count);
  std::vector<bool> inside(count, false), settled(count, false);
  std::map<std::string, std::vector<Appeared>> appeared;
  // Where the kit writes each run's output.
  std::vector<std::string> writesInto(count, late ? "q" : "p");
  // The run that each output is the plugin's to count for: the start's, or the result's.
  const auto appear = [&](std::size_t owner, const std::string& content, const std::string& file,
                          std::optional<std::size_t> settling) {
    std::set<std::size_t> underWay, starting;
    bool startInside = false;
    for (std::size_t run = 0; run < count; ++run) {
      if (!shares[run].contains(file) || settled[run]) continue;
      underWay.insert(run);
      startInside |= inside[run];
      if (inside[run] || run == settling) starting.insert(run);
    }
    appeared[file].push_back({content, startInside ? starting : underWay, owner});
  };

  gated.name("p");
  processor.planNext(runs[0].name, runs[0].write, !late);
  gated.start(runs[0].name);
  shares[0].insert("p");
  if (!late) {
    ASSERT_TRUE(processor.waitInside(0));
    inside[0] = true;
  } else {
    ASSERT_TRUE(gated.answered(runs[0].name));
  }
  gated.name("q");
  shares[0].insert("q");
  std::vector<std::size_t> acceptedOrder;
  if (late) acceptedOrder.push_back(0);
  for (std::size_t run = 1; run < count; ++run) {
    processor.planNext(runs[run].name, runs[run].write);
    gated.start(runs[run].name);
    shares[run].insert("q");
    writesInto[run] = "q";
    ASSERT_TRUE(gated.answered(runs[run].name));
    inside[run] = true;
    if (runs[run].write == Write::AtStart) appear(run, "out " + runs[run].name, "q", std::nullopt);
    inside[run] = false;
    acceptedOrder.push_back(run);
  }
  if (!late) {
    processor.letOut(0);
    ASSERT_TRUE(gated.answered(runs[0].name));
    if (runs[0].write == Write::AtStart) appear(0, "out " + runs[0].name, "p", std::nullopt);
    inside[0] = false;
    acceptedOrder.push_back(0);
  }

  // The k-th result settles the k-th run accepted, whichever run the kit ends.
  std::vector<bool> answeredSuccess(count, false);
  for (std::size_t result = 0; result < count; ++result) {
    const std::size_t ended = order[result];
    const std::size_t settles = acceptedOrder[result];
    // An output that comes with a result is the settled run's, when it holds that file.
    const std::string& file = writesInto[ended];
    if (runs[ended].write == Write::AtResult)
      appear(shares[settles].contains(file) ? settles : ended, "out " + runs[ended].name, file,
             settles);
    processor.end(ended, runs[ended].succeeds ? standin::kSuccess : standin::kFileWriteFailed);
    settled[settles] = true;
    answeredSuccess[settles] = runs[ended].succeeds;
  }
  gated.host->settle();
  ASSERT_EQ(gated.host->answersFor("L").size(), count + 1);

  // A run that alone may have left one output is not counted for another.
  for (bool narrowed = true; narrowed;) {
    narrowed = false;
    for (auto& [file, outputs] : appeared) {
      for (const Appeared& known : outputs) {
        if (known.mayBeOf.size() != 1) continue;
        for (auto& [other, others] : appeared) {
          for (Appeared& output : others) {
            if (&output != &known && output.mayBeOf.size() > 1)
              narrowed |= output.mayBeOf.erase(*known.mayBeOf.begin()) > 0;
          }
        }
      }
    }
  }
  for (const char* file : {"p", "q"}) {
    SCOPED_TRACE(std::string(file) + ".png");
    std::string expected = std::string("old ") + file;
    bool successLeftOne = false;
    for (const Appeared& output : appeared[file]) {
      if (std::ranges::any_of(output.mayBeOf,
                              [&](std::size_t run) { return answeredSuccess[run]; }))
        expected = output.content;
      successLeftOne |= answeredSuccess[output.owner];
    }
    const std::string content = contentOf(gated.path(file));
    EXPECT_EQ(content, expected);
    if (successLeftOne) {
      EXPECT_NE(content, std::string("old ") + file);
    }
    EXPECT_FALSE(pathHeld(gated.path(file)));
  }
  EXPECT_EQ(namesIn(gated.host->documents() + "/out"), (std::set<std::string>{"p.png", "q.png"}));
  EXPECT_FALSE(gated.host->services().engines().isProcessing());
}

std::string nameOf(Write write) {
  return write == Write::None      ? "nothing"
         : write == Write::AtStart ? "at its start"
                                   : "at its result";
}

// Two and three runs sharing q.png through a join and starts, every order of their results, each
// a success or a failure, each written at its start, at its result or not at all.
TEST(SharedOutputs, EachFileEndsWithAnOutputASuccessMayHaveLeftOrItsOldBytes) {
  const Write kWrites[] = {Write::None, Write::AtStart, Write::AtResult};
  for (const bool late : {false, true}) {
    for (const std::size_t count : {2u, 3u}) {
      std::vector<std::size_t> order(count);
      for (std::size_t run = 0; run < count; ++run) order[run] = run;
      do {
        for (int mix = 0; mix < 1 << count; ++mix) {
          int writes = 1;
          for (std::size_t run = 0; run < count; ++run) writes *= 3;
          for (int write = 0; write < writes; ++write) {
            std::vector<PlannedRun> runs;
            std::string trace = late ? "late kit:" : "kit holding A:";
            int pick = write;
            for (std::size_t run = 0; run < count; ++run) {
              const Write how = kWrites[pick % 3];
              pick /= 3;
              if (late && how == Write::AtStart) break;
              runs.push_back({std::string(1, "ABC"[run]), how, (mix >> run & 1) != 0});
              trace += std::string(" ") + runs.back().name + " writes " + nameOf(how) +
                       (runs.back().succeeds ? " and succeeds;" : " and fails;");
            }
            if (runs.size() != count) continue;
            trace += " results of";
            for (const std::size_t run : order) trace += std::string(" ") + runs[run].name;
            SCOPED_TRACE(trace);
            runShared(late, runs, order);
            if (::testing::Test::HasFailure()) return;
          }
        }
      } while (std::ranges::next_permutation(order).found);
    }
  }
}

// The kit writes the second run's output at q.png after its start has returned and before the
// first run's result, which is A's: A's failure leaves that output, which C's success then keeps,
// and C's failure too lets it go only with A's. The first result settles A, accepted first.
TEST(SharedOutputs, AnOutputThatCameBetweenCallsIsKeptWhileARunThatMayHaveLeftItIsUnderWay) {
  struct Row {
    bool firstSucceeds, secondSucceeds;
    const char* expectedQ;
  };
  for (const Row& row : {Row{false, true, "out C"}, Row{true, true, "out C"},
                         Row{true, false, "out C"}, Row{false, false, "old q"}}) {
    SCOPED_TRACE(std::string("A ") + (row.firstSucceeds ? "succeeds" : "fails") + ", C " +
                 (row.secondSucceeds ? "succeeds" : "fails"));
    GatedHost gated;
    gated.name("p");
    gated.processor.planNext("A", Write::None);
    gated.start("A");
    ASSERT_TRUE(gated.answered("A"));
    gated.name("q");
    gated.processor.planNext("C", Write::None);
    gated.start("C");
    ASSERT_TRUE(gated.answered("C"));
    writeFile(gated.path("q"), "out C");
    gated.processor.end(0, row.firstSucceeds ? standin::kSuccess : standin::kFileWriteFailed);
    gated.host->settle();
    EXPECT_EQ(contentOf(gated.path("p")), "old p");
    gated.processor.end(1, row.secondSucceeds ? standin::kSuccess : standin::kFileWriteFailed);
    gated.host->settle();
    EXPECT_EQ(contentOf(gated.path("q")), row.expectedQ);
    EXPECT_EQ(namesIn(gated.host->documents() + "/out"), (std::set<std::string>{"p.png", "q.png"}));
  }
}

// A result that comes while every start into the file is still inside the kit settles the first
// of them to return accepted; the other stays under way, and its failure leaves the output.
TEST(SharedOutputs, AResultWhileEveryStartIsInsideSettlesTheFirstToReturn) {
  for (const bool firstReturnsFirst : {true, false}) {
    SCOPED_TRACE(firstReturnsFirst ? "A returns first" : "B returns first");
    GatedHost gated;
    GatedProcessor& processor = gated.processor;
    gated.name("q");
    processor.planNext("A", Write::None, true);
    gated.start("A");
    ASSERT_TRUE(processor.waitInside(0));
    processor.planNext("B", Write::AtResult, true);
    gated.start("B");
    ASSERT_TRUE(processor.waitInside(1));
    processor.end(1, standin::kSuccess);
    EXPECT_EQ(gated.host->answersFor("L").size(), 2u);
    EXPECT_FALSE(gated.host->services().engines().isProcessing());
    const std::size_t first = firstReturnsFirst ? 0 : 1;
    processor.letOut(first);
    ASSERT_TRUE(gated.answered(first == 0 ? "A" : "B"));
    EXPECT_FALSE(gated.host->services().engines().isProcessing());
    processor.letOut(1 - first);
    ASSERT_TRUE(gated.answered(first == 0 ? "B" : "A"));
    EXPECT_TRUE(gated.host->services().engines().isProcessing());
    processor.end(0, standin::kFileWriteFailed);
    gated.host->settle();
    EXPECT_FALSE(gated.host->services().engines().isProcessing());
    EXPECT_EQ(contentOf(gated.path("q")), "out B");
    EXPECT_EQ(namesIn(gated.host->documents() + "/out"), (std::set<std::string>{"p.png", "q.png"}));
  }
}

// Another writer holds q.png when run A, into p.png, joins it; an image write W asks for it after
// that, and then run B, started into p.png, joins it again. B's join takes a turn of its own
// behind W, so that W is answered once the holder and A have ended, before B ends. A fails after
// the kit wrote B's output at q.png, which A's end does not remove: q.png then holds W's picture,
// which came after it; where the kit writes B's output only as B's result comes, q.png holds that.
TEST(SharedOutputs, AJoinTakesATurnOfItsOwnBehindTheWritersThatAskedBefore) {
  for (const bool writtenBeforeAEnds : {true, false}) {
    SCOPED_TRACE(writtenBeforeAEnds ? "B's output written before A fails"
                                    : "B's output written at its result");
    GatedHost gated;
    GatedProcessor& processor = gated.processor;
    processor.readsLate = true;
    TestHost& host = *gated.host;
    const std::string q = gated.path("q");
    platform::PathHold other = holdOf(q);
    writeFile(q, "other q");
    gated.name("p");
    processor.planNext("A", Write::None);
    gated.start("A");
    ASSERT_TRUE(gated.answered("A"));
    gated.name("q");
    EXPECT_EQ(platform::writersWaitingFor(q), 1u);
    gated.writeImage("q", "W");
    host.settle();
    EXPECT_EQ(platform::writersWaitingFor(q), 2u);
    gated.name("p");
    processor.planNext("B", writtenBeforeAEnds ? Write::None : Write::AtResult);
    gated.start("B");
    ASSERT_TRUE(gated.answered("B"));
    gated.name("q");
    EXPECT_EQ(platform::writersWaitingFor(q), 3u);

    other.release();
    host.settle();
    EXPECT_FALSE(fs::exists(q));  // "other q" set aside for A
    EXPECT_TRUE(host.answersFor("W").empty());
    if (writtenBeforeAEnds) writeFile(q, "out B");
    processor.end(0, standin::kFileWriteFailed);
    host.settle();
    ASSERT_EQ(host.answersFor("W").size(), 1u);
    EXPECT_TRUE(host.answersFor("W").at(0).ok());
    EXPECT_TRUE(host.services().engines().isProcessing());
    processor.end(1, standin::kSuccess);
    host.settle();
    const std::string left = contentOf(q);
    if (writtenBeforeAEnds) {
      EXPECT_NE(left, "out B");
      EXPECT_NE(left, "other q");
      EXPECT_NE(left, "(none)");  // W's picture, written over B's output
    } else {
      EXPECT_EQ(left, "out B");
    }
    EXPECT_EQ(contentOf(gated.path("p")), "old p");
    EXPECT_EQ(namesIn(host.documents() + "/out"), (std::set<std::string>{"p.png", "q.png"}));
    EXPECT_FALSE(pathHeld(q));
  }
}

// A start that finds its file held by another writer takes its own place in the file's queue; a
// second start, with an image write asked between them, takes another behind the write, so that
// neither it nor the write is served before the first run has ended.
TEST(SharedOutputs, AStartThatFindsTheFileHeldTakesItsOwnPlace) {
  GatedHost gated;
  TestHost& host = *gated.host;
  const std::string q = gated.path("q");
  platform::PathHold other = holdOf(q);
  gated.name("q");
  gated.processor.planNext("A", Write::AtStart);
  gated.start("A");
  host.settle(false);
  EXPECT_EQ(platform::writersWaitingFor(q), 1u);
  gated.writeImage("q", "W");
  host.settle(false);
  gated.processor.planNext("B", Write::AtStart);
  gated.start("B");
  host.settle(false);
  EXPECT_EQ(platform::writersWaitingFor(q), 3u);
  EXPECT_TRUE(host.answersFor("A").empty());

  other.release();
  ASSERT_TRUE(gated.answered("A"));
  host.settle(false);
  EXPECT_TRUE(host.answersFor("W").empty());
  EXPECT_TRUE(host.answersFor("B").empty());
  EXPECT_EQ(contentOf(q), "out A");
  gated.processor.end(0, standin::kSuccess);
  host.settle(false);
  ASSERT_TRUE(gated.answered("W"));
  ASSERT_TRUE(gated.answered("B"));
  EXPECT_EQ(contentOf(q), "out B");
  gated.processor.end(1, standin::kFileWriteFailed);
  host.settle();
  EXPECT_NE(contentOf(q), "out A");  // W's picture, which B's failure gave back
  EXPECT_NE(contentOf(q), "out B");
  EXPECT_FALSE(pathHeld(q));
}

// A run's result keeps every file of the run held until the page has heard it: a writer queued
// for a file that the run joined waits for the delivery.
TEST(SharedOutputs, AResultHoldsEveryFileOfItsRunUntilHeard) {
  GatedHost gated;
  TestHost& host = *gated.host;
  const std::string q = gated.path("q");
  gated.name("p");
  gated.processor.planNext("A", Write::None);
  gated.start("A");
  ASSERT_TRUE(gated.answered("A"));
  gated.name("q");
  gated.writeImage("q", "W");
  host.settle();
  ASSERT_EQ(platform::writersWaitingFor(q), 1u);
  std::size_t waitingAsHeard = 0;
  AnswerStep step(host, "L", [&](bool) { waitingAsHeard = platform::writersWaitingFor(q); });
  host.services().engines().setDelegate(&step);
  gated.processor.end(0, standin::kFileWriteFailed);
  host.settle();
  EXPECT_EQ(waitingAsHeard, 1u);
  ASSERT_EQ(host.answersFor("W").size(), 1u);
  EXPECT_EQ(contentOf(gated.path("p")), "old p");
}

std::string nameThatCannotBeDrawn() { throw std::runtime_error("no name to draw"); }

// A file that cannot be set aside as a run joins it stays at the path, for the kit to write over,
// and is the run's until it ends: an image write asked meanwhile waits, and a failure that wrote
// nothing leaves the old file.
TEST(SharedOutputs, AJoinedFileThatCannotBeSetAsideStaysAndIsTheRuns) {
  GatedHost gated;
  TestHost& host = *gated.host;
  const std::string q = gated.path("q");
  gated.name("p");
  gated.processor.planNext("A", Write::None);
  gated.start("A");
  ASSERT_TRUE(gated.answered("A"));
  {
    const platform::NameSource previous = platform::replaceNameSource(&nameThatCannotBeDrawn);
    gated.name("q");
    platform::replaceNameSource(previous);
  }
  EXPECT_EQ(contentOf(q), "old q");
  gated.writeImage("q", "W");
  host.settle();
  EXPECT_TRUE(host.answersFor("W").empty());
  EXPECT_EQ(platform::writersWaitingFor(q), 1u);
  std::string heard;  // what q.png holds as the page hears the failure, before the write
  AnswerStep step(host, "L", [&](bool) { heard = contentOf(q); });
  host.services().engines().setDelegate(&step);
  gated.processor.end(0, standin::kFileWriteFailed);
  host.settle();
  EXPECT_EQ(heard, "old q");
  ASSERT_EQ(host.answersFor("W").size(), 1u);
  EXPECT_EQ(contentOf(gated.path("p")), "old p");
  EXPECT_NE(contentOf(q), "(none)");
  EXPECT_EQ(namesIn(host.documents() + "/out"), (std::set<std::string>{"p.png", "q.png"}));
}

// The same file named twice while its turn waits behind another writer takes no second place;
// the run's failure leaves the other writer's file, and the image write that asked between the
// namings comes after it.
TEST(SharedOutputs, AFileNamedTwiceWhileItsTurnWaitsTakesOnePlace) {
  GatedHost gated;
  TestHost& host = *gated.host;
  const std::string q = gated.path("q");
  platform::PathHold other = holdOf(q);
  gated.name("p");
  gated.processor.planNext("A", Write::None);
  gated.start("A");
  ASSERT_TRUE(gated.answered("A"));
  gated.name("q");
  gated.writeImage("q", "W");
  host.settle();
  gated.name("p");
  gated.name("q");
  EXPECT_EQ(platform::writersWaitingFor(q), 2u);
  writeFile(q, "other q");
  other.release();
  host.settle();
  EXPECT_TRUE(host.answersFor("W").empty());
  gated.processor.end(0, standin::kFileWriteFailed);
  host.settle();
  ASSERT_EQ(host.answersFor("W").size(), 1u);
  EXPECT_NE(contentOf(q), "(none)");
  EXPECT_NE(contentOf(q), "other q");
  EXPECT_EQ(platform::writersWaitingFor(q), 0u);
  EXPECT_FALSE(pathHeld(q));
}

// A start that waited for its file's turn and then goes to another file, the path having changed
// meanwhile, lets the first go: its later writers are served at once.
TEST(SharedOutputs, AStartThatWaitedAndGoesElsewhereLetsTheFirstFileGo) {
  GatedHost gated;
  TestHost& host = *gated.host;
  const std::string p = gated.path("p");
  platform::PathHold other = holdOf(p);
  gated.name("p");
  gated.processor.planNext("A", Write::None);
  gated.start("A");
  host.settle(false);
  EXPECT_EQ(platform::writersWaitingFor(p), 1u);
  gated.name("q");
  other.release();
  ASSERT_TRUE(gated.answered("A"));
  host.settle(false);
  EXPECT_FALSE(pathHeld(p));
  gated.writeImage("p", "W");
  host.settle(false);
  ASSERT_EQ(host.answersFor("W").size(), 1u);
  EXPECT_TRUE(host.answersFor("W").at(0).ok());
  EXPECT_FALSE(fs::exists(gated.path("q")));  // held for A
  gated.processor.end(0, standin::kFileWriteFailed);
  host.settle();
  EXPECT_EQ(contentOf(gated.path("q")), "old q");
}

}  // namespace
}  // namespace webshell::testing
