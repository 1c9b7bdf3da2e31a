// Results that the kit delivers at named moments of the page's actions: inside a change of the
// output's file, inside a start, behind another writer of the file; and results that name files
// no run may write. Each lands where its output was written, reaches the page only once its file
// is in place, and leaves nothing in the private folder.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "folder_contents.h"
#include "output_bench.h"
#include "path_probes.h"
#include "test_host.h"
#include "webshellplugin/standin/error_codes.h"

namespace webshell::testing {
namespace {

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

// A run under way into p.png when the page names q.png; the kit delivers the run's success inside
// that change, before it takes the new name (having written at the start's name) or after (having
// written at the new one), or after the change. The output lands in the file of the name it was
// written at, and the image-out names that file.
TEST(ResultMoments, AResultInsideAChangeLandsWhereItsOutputWasWritten) {
  struct Moment {
    const char* name;
    bool inside, afterTaking;
    const char* landsIn;
  };
  const Moment kMoments[] = {
      {"inside the change, before the kit takes the name", true, false, "p"},
      {"inside the change, after the kit takes the name", true, true, "q"},
      {"after the change, written at the new name", false, true, "q"},
  };
  for (const Moment& moment : kMoments) {
    SCOPED_TRACE(moment.name);
    OutputBench bench;
    TellingProcessor& kit = bench.processor();
    bench.lay("out/p.png", "old p", testPicture(3, 3));
    bench.lay("out/q.png", "old q", testPicture(4, 3));
    bench.nameOutput("out/p.png");
    const std::size_t run = bench.plan({.name = "A"});
    bench.start("A");
    ASSERT_TRUE(bench.answeredOk("A"));
    const auto deliver = [&, run](const std::string& name) {
      kit.writeOutput(run, moment.afterTaking ? name : *kit.truth(run).handed);
      kit.result(run, standin::kSuccess);
    };
    if (moment.inside) kit.atNextName(moment.afterTaking, deliver);
    bench.nameOutput("out/q.png");
    if (!moment.inside) deliver(*kit.getProcesedImageFilePath());
    bench.host().settle();

    const std::string other = std::string(moment.landsIn) == "p" ? "q" : "p";
    EXPECT_EQ(bench.whose(std::string("out/") + moment.landsIn + ".png"), "A");
    EXPECT_EQ(bench.whose("out/" + other + ".png"), "old " + other);
    const std::vector<Answer> events = imageOuts(bench);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].ok());
    EXPECT_EQ(filePathIn(events[0]), std::string("out/") + moment.landsIn + ".png");
    EXPECT_FALSE(bench.processingUnderWay());
  }
}

// A result comes while the only start is inside the kit; the page starts B, which enters the kit
// too, and the two return in either order, the first refused. The result was none of B's: B stays
// under way until its own result, which moves its output in.
TEST(ResultMoments, AResultHeardInsideAStartSettlesNoStartSentAfterIt) {
  for (const bool firstReturnsFirst : {true, false}) {
    SCOPED_TRACE(firstReturnsFirst ? "the refused start returns first" : "B returns first");
    OutputBench bench;
    TellingProcessor& kit = bench.processor();
    bench.lay("out/q.png", "old q", testPicture(4, 3));
    bench.nameOutput("out/q.png");
    const std::size_t a = bench.plan({.name = "A", .answer = standin::kProcessorBusy});
    kit.gate(a).arm();
    bench.start("A");
    ASSERT_TRUE(kit.gate(a).waitInside());
    kit.end(a, standin::kFileWriteFailed);

    const std::size_t b = bench.plan({.name = "B", .write = Write::AtStart});
    kit.gate(b).arm();
    bench.start("B");
    ASSERT_TRUE(kit.gate(b).waitInside());
    for (const std::size_t run : firstReturnsFirst ? std::vector{a, b} : std::vector{b, a}) {
      kit.gate(run).open();
      ASSERT_TRUE(bench.host().delegate().waitFor(run == a ? "A" : "B", 1));
    }
    EXPECT_FALSE(bench.host().answersFor("A").at(0).ok());
    EXPECT_TRUE(bench.host().answersFor("B").at(0).ok());
    bench.host().settle();
    EXPECT_TRUE(bench.processingUnderWay());
    EXPECT_EQ(bench.whose("out/q.png"), "old q");

    kit.end(b, standin::kSuccess);
    bench.host().settle();
    EXPECT_EQ(bench.whose("out/q.png"), "B");
    const std::vector<Answer> events = imageOuts(bench);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[0].ok());  // the result heard inside A, which was no run's
    EXPECT_TRUE(events[1].ok());
    EXPECT_EQ(filePathIn(events[1]), "out/q.png");
  }
}

// A run's success is heard before its place in q.png has come, another writer holding the file:
// the page hears nothing until the output is in q.png, and the output image's bytes are then the
// run's picture. Should the services go first, q.png keeps its bytes and nothing is left behind.
TEST(ResultMoments, ASuccessIsToldOnlyOnceItsFileIsInPlace) {
  for (const bool servicesGoFirst : {false, true}) {
    SCOPED_TRACE(servicesGoFirst ? "the services go first" : "the file comes free");
    OutputBench bench;
    TellingProcessor& kit = bench.processor();
    bench.lay("out/p.png", "old p", testPicture(3, 3));
    bench.lay("out/q.png", "old q", testPicture(4, 3));
    bench.nameOutput("out/p.png");
    const std::size_t run = bench.plan({.name = "A", .write = Write::AtResult, .readsLate = true});
    bench.start("A");
    ASSERT_TRUE(bench.answeredOk("A"));
    platform::PathHold other = holdOf(bench.path("out/q.png"));
    ASSERT_TRUE(other.held());
    bench.nameOutput("out/q.png");
    kit.end(run, standin::kSuccess);
    bench.host().settle();
    EXPECT_TRUE(imageOuts(bench).empty());
    EXPECT_EQ(bench.whose("out/q.png"), "old q");
    if (servicesGoFirst) {
      // The output lies at its private name until its place comes, and goes with the services.
      const std::string before = contentOf(bench.path("out/q.png"));
      bench.closeServices();
      bench.expectTidy("after the services went");
      other.release();
      EXPECT_EQ(contentOf(bench.path("out/q.png")), before);
      continue;
    }
    other.release();
    bench.host().settle();
    EXPECT_EQ(bench.whose("out/q.png"), "A");
    EXPECT_EQ(bench.whose("out/p.png"), "old p");
    const std::vector<Answer> events = imageOuts(bench);
    ASSERT_EQ(events.size(), 1u);
    ASSERT_TRUE(events[0].ok());
    EXPECT_EQ(filePathIn(events[0]), "out/q.png");
    const host::Value* id = events[0].message.find("ID");
    ASSERT_TRUE(id && id->asString());
    const Answer blob = bench.host().answer("qafGetImageAsBlob", "[\"" + *id->asString() + "\"]");
    ASSERT_TRUE(blob.ok());
    ASSERT_TRUE(blob.message.asBytes());
    const std::vector<std::uint8_t>& bytes = blob.message.asBytes()->vector();
    const auto picture = bench.host().kit().platform().codec().decode(bytes.data(), bytes.size());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), TellingProcessor::pictureOf(run).width());
  }
}

// A success that cannot be moved in, and results that name files no run may write: each is a
// failure on the listener with the write failure's error dictionary, and no file is left in the
// private folder, after the case or after the services go.
TEST(ResultMoments, AnOutputThatCannotTakeItsFileIsAFailureAndLeavesNothing) {
  enum class Kit { FolderAtThePath, NamesANameNeverHandedOut, NamesANameMovedInBefore };
  for (const Kit how :
       {Kit::FolderAtThePath, Kit::NamesANameNeverHandedOut, Kit::NamesANameMovedInBefore}) {
    SCOPED_TRACE(how == Kit::FolderAtThePath            ? "a folder took the page's path"
                 : how == Kit::NamesANameNeverHandedOut ? "a name never handed out"
                                                        : "a name moved in before");
    OutputBench bench;
    TellingProcessor& kit = bench.processor();
    bench.nameOutput("out/q.png");
    std::size_t run =
        bench.plan({.name = "A",
                    .write = how == Kit::NamesANameNeverHandedOut ? Write::None : Write::AtStart});
    bench.start("A");
    ASSERT_TRUE(bench.answeredOk("A"));
    const std::string handed = *kit.truth(run).handed;
    if (how == Kit::FolderAtThePath) {
      bench.makeFolder("out/q.png");
      kit.end(run, standin::kSuccess);
    } else if (how == Kit::NamesANameNeverHandedOut) {
      kit.endNaming(run, handed.substr(0, handed.rfind('/')) + "/never-handed.png");
    } else {
      kit.end(run, standin::kSuccess);
      bench.host().settle();
      ASSERT_EQ(bench.whose("out/q.png"), "A");
      run = bench.plan({.name = "B"});
      bench.start("B");
      ASSERT_TRUE(bench.answeredOk("B"));
      kit.endNaming(run, handed);
    }
    bench.host().settle();
    const std::vector<Answer> events = imageOuts(bench);
    ASSERT_FALSE(events.empty());
    EXPECT_FALSE(events.back().ok());
    EXPECT_EQ(toJson(events.back().message), toJson(writeFailure(bench.host())));
    EXPECT_FALSE(bench.processingUnderWay());
  }
}

// The kit writes at a run's name after the run's result: nothing stays once the services go.
TEST(ResultMoments, AWriteAfterTheResultIsGoneWithTheServices) {
  OutputBench bench;
  TellingProcessor& kit = bench.processor();
  bench.nameOutput("out/q.png");
  const std::size_t run = bench.plan({.name = "A", .write = Write::AtStart});
  bench.start("A");
  ASSERT_TRUE(bench.answeredOk("A"));
  const std::string handed = *kit.truth(run).handed;
  kit.end(run, standin::kSuccess);
  bench.host().settle();
  EXPECT_EQ(bench.whose("out/q.png"), "A");
  kit.writeOutput(run, handed);
  bench.closeServices();
  bench.expectTidy("after the services went");
}

}  // namespace
}  // namespace webshell::testing
