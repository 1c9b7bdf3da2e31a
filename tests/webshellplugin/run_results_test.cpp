// Each result is its own run's or no run's, with starts that go to the kit beside one another: a
// result naming a start's name settles that start whatever other runs are under way, one naming
// nothing while runs are accepted is theirs, a refused start's owed result is still told, two
// successes at one name each land in their own place, a success is told as one only once its file
// is in place, and a result naming a private file the ledger never drew removes nothing. Each case
// checks the page's answers, every file's end and the output images' properties.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output_bench.h"
#include "test_host.h"
#include "webshellplugin/standin/error_codes.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

// The image-out events so far, the registration left out.
std::vector<Answer> imageOuts(OutputBench& bench) {
  std::vector<Answer> events = bench.host().answersFor("L");
  if (!events.empty()) events.erase(events.begin());
  return events;
}

std::string filePathIn(const Answer& event) {
  const host::Value* path = event.message.find("filePath");
  return path && path->asString() ? *path->asString() : "(none)";
}

// The image-out is a success whose output image names `file`, and the store says so too.
void expectLandedIn(OutputBench& bench, const Answer& event, const std::string& file) {
  ASSERT_TRUE(event.ok()) << toJson(event.message);
  EXPECT_EQ(filePathIn(event), file);
  const host::Value* id = event.message.find("ID");
  ASSERT_TRUE(id && id->asString());
  EXPECT_EQ(bench.filePathOf(*id->asString()), file);
}

host::Value errorOf(OutputBench& bench, int code) {
  kit::tvxError& errors = bench.host().kit().errors();
  return host::Value(host::Dictionary{{"ErrorMsg", errors.findErrMsg(code)},
                                      {"ErrorDesc", errors.findErrDesc(code)}});
}

// How many images the store holds.
host::Value storedImages(OutputBench& bench) {
  return bench.host().answer("qafGetTotalImages", "[]", "count").message;
}

void expectWriteFailure(OutputBench& bench, const Answer& event) {
  EXPECT_FALSE(event.ok());
  EXPECT_EQ(toJson(event.message), toJson(writeFailure(bench.host())));
}

// A is under way into p.png; B starts, into p.png or, through a change, q.png, and the kit tells
// B's success, naming B's own name, while B is still inside its start. It settles B, not A: B's
// output lands in B's place, behind A's, once A's own success has landed in A's; nothing stays
// under way, and a later image write into B's file is answered. (Into q.png B still waits for A,
// which holds a place there too through the change.)
TEST(RunResults, AResultNamingItsStartsNameSettlesThatStartWhateverRunsAreUnderWay) {
  for (const bool intoAnotherFile : {false, true}) {
    SCOPED_TRACE(intoAnotherFile ? "B into q.png" : "B into p.png");
    OutputBench bench;
    TellingProcessor& kit = bench.processor();
    bench.lay("out/p.png", "old p", testPicture(3, 3));
    bench.lay("out/q.png", "old q", testPicture(4, 3));
    bench.nameOutput("out/p.png");
    const std::size_t a = bench.plan({.name = "A", .write = Write::AtStart});
    bench.start("A");
    ASSERT_TRUE(bench.answeredOk("A"));
    if (intoAnotherFile) bench.nameOutput("out/q.png");
    const std::size_t b =
        bench.plan({.name = "B", .write = Write::AtResult, .inside = [&](std::size_t run) {
                      kit.result(run, standin::kSuccess);
                    }});
    bench.start("B");
    ASSERT_TRUE(bench.answeredOk("B"));
    bench.host().settle();
    // B's output waits for its place, behind A's.
    EXPECT_TRUE(imageOuts(bench).empty());
    EXPECT_TRUE(bench.processingUnderWay());
    kit.end(a, standin::kSuccess);
    bench.host().settle();
    EXPECT_FALSE(bench.processingUnderWay());
    const std::vector<Answer> events = imageOuts(bench);
    ASSERT_EQ(events.size(), 2u);
    const std::string fileOfB = intoAnotherFile ? "out/q.png" : "out/p.png";
    // Within p.png A is told first; between two files there is no order.
    const bool bFirst = intoAnotherFile && filePathIn(events[0]) == fileOfB;
    expectLandedIn(bench, events[bFirst ? 1 : 0], "out/p.png");
    expectLandedIn(bench, events[bFirst ? 0 : 1], fileOfB);
    EXPECT_EQ(bench.whose("out/p.png"), intoAnotherFile ? "A" : "B");
    EXPECT_EQ(bench.whose("out/q.png"), intoAnotherFile ? "B" : "old q");
    EXPECT_EQ(kit.truth(b).wroteAt, kit.truth(b).handed);

    bench.writeImage(bench.store("W", testPicture(5, 5)), fileOfB, "W");
    EXPECT_TRUE(bench.answeredOk("W"));
    bench.host().settle();
    EXPECT_EQ(bench.whose(fileOfB), "W");
  }
}

// A is accepted and under way into p.png when the kit, inside B's start, tells a failure naming no
// output: it is A's, the one run accepted, not the start's inside the kit. A ends as it came, a
// write into p.png sent behind B lands after B's output, and B's own success ends B.
TEST(RunResults, AResultNamingNothingWhileARunIsAcceptedIsThatRunsNotTheStartInside) {
  OutputBench bench;
  TellingProcessor& kit = bench.processor();
  bench.lay("out/p.png", "old p", testPicture(3, 3));
  bench.nameOutput("out/p.png");
  const std::size_t a = bench.plan({.name = "A", .write = Write::AtStart});
  bench.start("A");
  ASSERT_TRUE(bench.answeredOk("A"));
  const std::size_t b =
      bench.plan({.name = "B", .write = Write::AtStart, .inside = [&](std::size_t) {
                    kit.result(a, standin::kFileWriteFailed);
                  }});
  bench.start("B");
  ASSERT_TRUE(bench.answeredOk("B"));
  bench.host().settle();
  std::vector<Answer> events = imageOuts(bench);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].ok());
  EXPECT_EQ(toJson(events[0].message), toJson(errorOf(bench, standin::kFileWriteFailed)));
  EXPECT_EQ(bench.whose("out/p.png"), "old p");
  EXPECT_TRUE(bench.processingUnderWay());

  bench.writeImage(bench.store("W", testPicture(5, 5)), "out/p.png", "W");
  kit.end(b, standin::kSuccess);
  bench.host().settle();
  events = imageOuts(bench);
  ASSERT_EQ(events.size(), 2u);
  expectLandedIn(bench, events[1], "out/p.png");
  EXPECT_TRUE(bench.answeredOk("W"));
  EXPECT_EQ(bench.heard({"L", "W"}), (std::vector<std::string>{"L", "L", "L", "W"}));
  EXPECT_EQ(bench.whose("out/p.png"), "W");
  EXPECT_FALSE(bench.processingUnderWay());
}

// A is kept inside the kit while B, beside it, is told a failure naming nothing: with no run
// accepted it is owed to A, the earlier start inside. A's own success, naming A's name, then shows
// that it was not A's: A's output lands, and the failure passes on to B, which it ends.
TEST(RunResults, AResultNamingNothingOwedToAStartWhoseOwnResultComesPassesOn) {
  OutputBench bench;
  TellingProcessor& kit = bench.processor();
  bench.lay("out/p.png", "old p", testPicture(3, 3));
  bench.nameOutput("out/p.png");
  const std::size_t a = bench.plan({.name = "A", .write = Write::AtResult});
  bench.plan({.name = "B",
              .inside = [&](std::size_t run) { kit.result(run, standin::kFileWriteFailed); }});
  kit.gate(a).arm();
  bench.start("A");
  ASSERT_TRUE(kit.gate(a).waitInside());
  bench.start("B");
  ASSERT_TRUE(bench.answeredOk("B"));
  kit.end(a, standin::kSuccess);
  kit.gate(a).open();
  ASSERT_TRUE(bench.answeredOk("A"));
  bench.host().settle();
  const std::vector<Answer> events = imageOuts(bench);
  ASSERT_EQ(events.size(), 2u);
  expectLandedIn(bench, events[0], "out/p.png");
  EXPECT_FALSE(events[1].ok());
  EXPECT_EQ(toJson(events[1].message), toJson(errorOf(bench, standin::kFileWriteFailed)));
  EXPECT_EQ(bench.whose("out/p.png"), "A");
  EXPECT_FALSE(bench.processingUnderWay());
}

// The kit tells a failure naming nothing inside a start, then refuses the start: the result was
// none of the services' runs, and is told as the kit gave it; no run stays under way.
TEST(RunResults, ARefusedStartsOwedResultIsToldAsTheKitGaveIt) {
  OutputBench bench;
  TellingProcessor& kit = bench.processor();
  bench.lay("out/p.png", "old p", testPicture(3, 3));
  bench.nameOutput("out/p.png");
  bench.plan({.name = "A", .answer = standin::kProcessorBusy, .inside = [&](std::size_t run) {
                kit.result(run, standin::kProcessingCancelled);
              }});
  bench.start("A");
  ASSERT_TRUE(bench.host().delegate().waitFor("A", 1));
  bench.host().settle();
  EXPECT_FALSE(bench.host().answersFor("A").at(0).ok());
  const std::vector<Answer> events = imageOuts(bench);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].ok());
  EXPECT_EQ(toJson(events[0].message), toJson(errorOf(bench, standin::kProcessingCancelled)));
  EXPECT_EQ(bench.whose("out/p.png"), "old p");
  EXPECT_FALSE(bench.processingUnderWay());
}

// Runs A and B are under way into p.png when the page names q.png; the kit writes A's picture at
// the change's name and tells A's success naming it, then writes B's there whole and tells B's.
// Each success keeps its own file: both are told, each lands in its own place in q.png, and p.png
// keeps its old picture.
TEST(RunResults, TwoSuccessesAtOneChangesNameEachLandInTheirOwnPlace) {
  // The kit may answer the later start first: the places keep their order all the same.
  for (const bool laterReturnsFirst : {false, true}) {
    SCOPED_TRACE(laterReturnsFirst ? "B's start returns first" : "starts return as they come");
    OutputBench bench;
    TellingProcessor& kit = bench.processor();
    bench.lay("out/p.png", "old p", testPicture(3, 3));
    bench.lay("out/q.png", "old q", testPicture(4, 3));
    bench.nameOutput("out/p.png");
    const std::size_t a = bench.plan({.name = "A"});
    const std::size_t b = bench.plan({.name = "B"});
    if (laterReturnsFirst) kit.gate(a).arm();
    bench.start("A");
    if (laterReturnsFirst) {
      ASSERT_TRUE(kit.gate(a).waitInside());
    }
    bench.start("B");
    if (laterReturnsFirst) {
      ASSERT_TRUE(bench.answeredOk("B"));
      kit.gate(a).open();
    }
    ASSERT_TRUE(bench.answeredOk("A"));
    ASSERT_TRUE(bench.answeredOk("B"));
    std::string changesName;
    kit.atNextName(true, [&](const std::string& name) { changesName = name; });
    bench.nameOutput("out/q.png");
    ASSERT_FALSE(changesName.empty());
    // B's result comes while A's move waits for nothing but its turn: each file is its own.
    kit.endNaming(a, changesName);
    kit.endNaming(b, changesName);
    bench.host().settle();
    const std::vector<Answer> events = imageOuts(bench);
    ASSERT_EQ(events.size(), 2u);
    expectLandedIn(bench, events[0], "out/q.png");
    expectLandedIn(bench, events[1], "out/q.png");
    EXPECT_EQ(bench.whose("out/q.png"), "B");
    EXPECT_EQ(bench.whose("out/p.png"), "old p");
    EXPECT_FALSE(bench.processingUnderWay());
  }
}

// A file output's success with nothing to move in is the write failure: the one run's success
// whose named file was never written or that names nothing, and a success naming nothing while
// two runs are under way. The page's file keeps its picture and no output is stored.
TEST(RunResults, ASuccessWithNoFileInPlaceIsToldAsTheWriteFailure) {
  enum class Case { NamesAnUnwrittenFile, NamesNothing, NamesNothingBesideAnotherRun };
  for (const Case kind :
       {Case::NamesAnUnwrittenFile, Case::NamesNothing, Case::NamesNothingBesideAnotherRun}) {
    SCOPED_TRACE(static_cast<int>(kind));
    OutputBench bench;
    TellingProcessor& kit = bench.processor();
    bench.lay("out/p.png", "old p", testPicture(3, 3));
    bench.nameOutput("out/p.png");
    const std::size_t a = bench.plan({.name = "A"});
    bench.start("A");
    ASSERT_TRUE(bench.answeredOk("A"));
    std::optional<std::size_t> b;
    if (kind == Case::NamesNothingBesideAnotherRun) {
      b = bench.plan({.name = "B", .write = Write::AtStart});
      bench.start("B");
      ASSERT_TRUE(bench.answeredOk("B"));
    }
    const host::Value storedBefore = storedImages(bench);
    if (kind == Case::NamesAnUnwrittenFile) {
      kit.endNaming(a, *kit.truth(a).handed, false);
    } else {
      kit.end(a, standin::kSuccess);
    }
    bench.host().settle();
    std::vector<Answer> events = imageOuts(bench);
    ASSERT_EQ(events.size(), 1u);
    expectWriteFailure(bench, events[0]);
    EXPECT_EQ(bench.whose("out/p.png"), "old p");
    EXPECT_EQ(storedImages(bench), storedBefore);
    if (b) {
      kit.end(*b, standin::kSuccess);
      bench.host().settle();
      events = imageOuts(bench);
      ASSERT_EQ(events.size(), 2u);
      expectLandedIn(bench, events[1], "out/p.png");
      EXPECT_EQ(bench.whose("out/p.png"), "B");
    }
    EXPECT_FALSE(bench.processingUnderWay());
  }
}

// While run A holds q.png, an image write into it waits for its turn with its picture written at
// a private name of its own. The kit tells a success naming each of the write's private files,
// which it was never given: they end no run and remove nothing, and the write then lands its
// picture after A's.
TEST(RunResults, AResultNamingAPrivateFileTheLedgerNeverDrewRemovesNothing) {
  OutputBench bench;
  TellingProcessor& kit = bench.processor();
  bench.lay("out/q.png", "old q", testPicture(4, 3));
  bench.nameOutput("out/q.png");
  const std::size_t a = bench.plan({.name = "A", .write = Write::AtStart});
  bench.start("A");
  ASSERT_TRUE(bench.answeredOk("A"));
  bench.writeImage(bench.store("W", testPicture(5, 5)), "out/q.png", "W");
  bench.host().settle(false);
  // The write's own private files, none of them a name the ledger drew.
  std::vector<std::string> copies;
  for (const auto& entry : fs::directory_iterator(bench.host().writersFolder())) {
    if (entry.path().string() != *kit.truth(a).handed) copies.push_back(entry.path().string());
  }
  ASSERT_FALSE(copies.empty()) << "the waiting write's private file";
  for (const std::string& copy : copies) kit.endNaming(a, copy, false);
  bench.host().settle();
  std::vector<Answer> events = imageOuts(bench);
  ASSERT_EQ(events.size(), copies.size());
  for (const Answer& event : events) expectWriteFailure(bench, event);
  for (const std::string& copy : copies) EXPECT_TRUE(fs::exists(copy)) << copy;
  EXPECT_TRUE(bench.processingUnderWay());
  EXPECT_TRUE(bench.host().answersFor("W").empty());

  kit.end(a, standin::kSuccess);
  bench.host().settle();
  events = imageOuts(bench);
  ASSERT_EQ(events.size(), copies.size() + 1);
  expectLandedIn(bench, events.back(), "out/q.png");
  EXPECT_TRUE(bench.answeredOk("W"));
  EXPECT_EQ(bench.whose("out/q.png"), "W");
  EXPECT_FALSE(bench.processingUnderWay());
}

}  // namespace
}  // namespace webshell::testing
