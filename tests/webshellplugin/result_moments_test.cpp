// Results that the kit delivers at named moments of the page's actions: inside a change of the
// output's file, inside a start, behind another writer of the file; and results that name files
// no run may write. Each lands where its output was written, reaches the page only once its file
// is in place, and leaves nothing in the private folder.
#include <filesystem>
#include <string>
#include <thread>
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
// written at the new one), or after the change, also having written at both names. The output
// lands in the file of the name its result names, and the image-out names that file.
TEST(ResultMoments, AResultInsideAChangeLandsWhereItsOutputWasWritten) {
  struct Moment {
    const char* name;
    bool inside, afterTaking;
    const char* landsIn;
    bool alsoAtStartsName = false;
  };
  const Moment kMoments[] = {
      {"inside the change, before the kit takes the name", true, false, "p"},
      {"inside the change, after the kit takes the name", true, true, "q"},
      {"after the change, written at the new name", false, true, "q"},
      {"after the change, written at both names and naming the new", false, true, "q", true},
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
      if (moment.alsoAtStartsName) kit.writeOutput(run, *kit.truth(run).handed);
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

// A result comes on a kit thread while the only start is inside the kit: it is settled once the
// start has returned. Refused, the start had no run, and the result is told as the kit gave
// it; accepted, the result ends its run. Either way a start B sent next stays under way until its
// own result moves its output in.
TEST(ResultMoments, AResultHeardInsideAStartWaitsForItsAnswerAndSettlesNoLaterStart) {
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "the start is refused" : "the start is accepted");
    OutputBench bench;
    TellingProcessor& kit = bench.processor();
    bench.lay("out/q.png", "old q", testPicture(4, 3));
    bench.nameOutput("out/q.png");
    const std::size_t a =
        bench.plan({.name = "A", .answer = refused ? standin::kProcessorBusy : standin::kSuccess});
    kit.gate(a).arm();
    bench.start("A");
    ASSERT_TRUE(kit.gate(a).waitInside());
    std::thread result([&] { kit.end(a, standin::kFileWriteFailed); });
    kit.gate(a).open();
    result.join();
    ASSERT_TRUE(bench.host().delegate().waitFor("A", 1));
    const std::size_t b = bench.plan({.name = "B", .write = Write::AtStart});
    bench.start("B");
    ASSERT_TRUE(bench.host().delegate().waitFor("B", 1));
    EXPECT_EQ(bench.host().answersFor("A").at(0).ok(), !refused);
    EXPECT_TRUE(bench.host().answersFor("B").at(0).ok());
    bench.host().settle();
    EXPECT_TRUE(bench.processingUnderWay());
    EXPECT_EQ(bench.whose("out/q.png"), "old q");

    kit.end(b, standin::kSuccess);
    bench.host().settle();
    EXPECT_EQ(bench.whose("out/q.png"), "B");
    const std::vector<Answer> events = imageOuts(bench);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[0].ok());
    EXPECT_TRUE(events[1].ok());
    EXPECT_EQ(filePathIn(events[1]), "out/q.png");
    EXPECT_FALSE(bench.processingUnderWay());
  }
}

// A success that names the start's own private name tells its run by itself: it is settled and
// heard on the kit's thread while the start is still inside the kit, and the start's answer
// that follows changes nothing.
TEST(ResultMoments, AResultNamingItsStartsNameIsToldOnTheKitsThreadWhileTheStartIsInside) {
  OutputBench bench;
  TellingProcessor& kit = bench.processor();
  bench.lay("out/q.png", "old q", testPicture(4, 3));
  bench.nameOutput("out/q.png");
  const std::size_t a = bench.plan({.name = "A", .write = Write::AtResult});
  kit.gate(a).arm();
  bench.start("A");
  ASSERT_TRUE(kit.gate(a).waitInside());
  kit.end(a, standin::kSuccess);
  ASSERT_TRUE(bench.host().delegate().waitFor("L", 2));
  EXPECT_TRUE(bench.host().answersFor("A").empty());
  EXPECT_TRUE(kit.gate(a).inside());
  const std::vector<Answer> heard = imageOuts(bench);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(heard[0].ok());
  EXPECT_EQ(heard[0].origin, Origin::Kit);
  EXPECT_EQ(filePathIn(heard[0]), "out/q.png");
  EXPECT_EQ(bench.whose("out/q.png"), "A");

  kit.gate(a).open();
  ASSERT_TRUE(bench.host().delegate().waitFor("A", 1));
  bench.host().settle();
  EXPECT_TRUE(bench.host().answersFor("A").at(0).ok());
  EXPECT_EQ(imageOuts(bench).size(), 1u);
  EXPECT_EQ(bench.whose("out/q.png"), "A");
  EXPECT_FALSE(bench.processingUnderWay());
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

// A success whose output cannot take its file, a folder having taken the page's path, is the
// write failure's dictionary on the listener, and no file is left in the private folder.
TEST(ResultMoments, AnOutputThatCannotTakeItsFileIsAFailureAndLeavesNothing) {
  OutputBench bench;
  TellingProcessor& kit = bench.processor();
  bench.nameOutput("out/q.png");
  const std::size_t run = bench.plan({.name = "A", .write = Write::AtStart});
  bench.start("A");
  ASSERT_TRUE(bench.answeredOk("A"));
  bench.makeFolder("out/q.png");
  kit.end(run, standin::kSuccess);
  bench.host().settle();
  const std::vector<Answer> events = imageOuts(bench);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].ok());
  EXPECT_EQ(toJson(events[0].message), toJson(writeFailure(bench.host())));
  EXPECT_FALSE(bench.processingUnderWay());
}

// While B runs into q.png, the kit tells a success naming a private file that no run under way may
// have written: the settled run A's name, a name never handed out, a file in another set of
// services' folder, or one that earlier services handed out. It ends no run and moves nothing: the
// listener hears the write failure's dictionary with no private name, q.png keeps A's output, what
// the kit wrote at A's name goes, a file at a name the ledger never drew stays, and B's own
// success lands later.
TEST(ResultMoments, AResultNamingAPrivateNameOfNoRunUnderWayEndsNoRun) {
  enum class Named { SettledRunsName, NeverHandedOut, OtherServicesFolder, EarlierServicesName };
  for (const Named named : {Named::SettledRunsName, Named::NeverHandedOut,
                            Named::OtherServicesFolder, Named::EarlierServicesName}) {
    SCOPED_TRACE(named == Named::SettledRunsName       ? "the settled run's name"
                 : named == Named::NeverHandedOut      ? "a name never handed out"
                 : named == Named::OtherServicesFolder ? "another services' folder"
                                                       : "earlier services' name");
    OutputBench bench;
    TellingProcessor& kit = bench.processor();
    bench.nameOutput("out/q.png");
    const std::size_t a = bench.plan({.name = "A", .write = Write::AtStart});
    bench.start("A");
    ASSERT_TRUE(bench.answeredOk("A"));
    const std::string handedA = *kit.truth(a).handed;
    kit.end(a, standin::kSuccess);
    bench.host().settle();
    ASSERT_EQ(bench.whose("out/q.png"), "A");

    const std::size_t b = bench.plan({.name = "B", .write = Write::AtStart});
    bench.start("B");
    ASSERT_TRUE(bench.answeredOk("B"));
    const std::string folder = handedA.substr(0, handedA.rfind('/'));
    const std::string plugin = folder.substr(0, folder.rfind('/'));
    std::string path = handedA;
    if (named == Named::NeverHandedOut) path = folder + "/never-handed.png";
    if (named == Named::OtherServicesFolder) path = plugin + "/sOtherServices/r1.png";
    if (named == Named::EarlierServicesName) path = plugin + "/sGoneServices/r2.png";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    kit.endNaming(b, path);
    bench.host().settle();
    std::vector<Answer> events = imageOuts(bench);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[1].ok());
    EXPECT_EQ(toJson(events[1].message), toJson(writeFailure(bench.host())));
    EXPECT_TRUE(bench.processingUnderWay());
    EXPECT_EQ(bench.whose("out/q.png"), "A");
    if (named == Named::OtherServicesFolder || named == Named::EarlierServicesName) {
      EXPECT_TRUE(std::filesystem::exists(path));  // not these services' to remove
      std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    } else if (named == Named::NeverHandedOut) {
      EXPECT_TRUE(std::filesystem::exists(path));  // no name the ledger drew
      std::filesystem::remove(path);
    } else {
      EXPECT_FALSE(std::filesystem::exists(path));
    }

    kit.writeOutput(b, *kit.truth(b).handed);  // the kit's output is B's own file again
    kit.end(b, standin::kSuccess);
    bench.host().settle();
    EXPECT_EQ(bench.whose("out/q.png"), "B");
    events = imageOuts(bench);
    ASSERT_EQ(events.size(), 3u);
    ASSERT_TRUE(events[2].ok());
    EXPECT_EQ(filePathIn(events[2]), "out/q.png");
    const host::Value* id = events[2].message.find("ID");
    ASSERT_TRUE(id && id->asString());
    EXPECT_EQ(bench.filePathOf(*id->asString()), "out/q.png");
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
