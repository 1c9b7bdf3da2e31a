// The page's files while a run or an image write holds them: writers land in the order the page
// sent them, reads and deletes meet the page's own file at its own path, no answer names any
// other place, and an image goes into one file. Orders are forced by the kit's gates and the
// global queue's steps; only where a sound plugin shows nothing to wait for does a case give a
// faulty one a moment to show itself.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "folder_contents.h"
#include "output_bench.h"
#include "page_threads.h"
#include "test_host.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/standin/error_codes.h"

namespace webshell::testing {
namespace {

// The image's "filePath" as the store's own operation describes it, which waits for no action of
// the page: how a service hears of the image while an action of the page on it is under way.
std::string describedPath(TestHost& host, const std::string& imageID) {
  const host::Dictionary properties =
      host.services().imageArray().getImagePropertiesWithID(imageID);
  const auto path = properties.find("filePath");
  return path != properties.end() && path->second.asString() ? *path->second.asString() : "(none)";
}

// An image write sent after a start into the same file lands after the run's output, even with
// the start's background block kept until the write has arrived too.
TEST(PageFiles, AnImageWriteSentAfterAStartLandsAfterTheRunsOutput) {
  for (const bool runSucceeds : {true, false}) {
    SCOPED_TRACE(runSucceeds ? "the run succeeds" : "the run fails");
    OutputBench bench;
    TestHost& host = bench.host();
    bench.lay("out/b.png", "old", testPicture(3, 3));
    bench.nameOutput("out/b.png");
    const std::size_t run = bench.plan({.name = "A", .write = Write::AtStart});
    const std::string picture = bench.store("W", testPicture(5, 3));
    host.platform().global().workers().setStepped(true);
    bench.start("A");
    bench.writeImage(picture, "out/b.png", "W");
    host.platform().global().workers().setStepped(false);
    ASSERT_TRUE(bench.answeredOk("A"));
    host.settle();
    EXPECT_TRUE(host.answersFor("W").empty());
    bench.processor().end(run, runSucceeds ? standin::kSuccess : standin::kFileWriteFailed);
    host.settle();
    EXPECT_TRUE(bench.answeredOk("W"));
    EXPECT_EQ(bench.whose("out/b.png"), "W");
    EXPECT_EQ(bench.heard({"L", "W"}), (std::vector<std::string>{"L", "L", "W"}));
    EXPECT_EQ(bench.filePathOf(picture), "out/b.png");
  }
}

// The page's picture P written into out/b.png, then a run A started into that file, which it
// holds with its output written: the picture's ID and the run.
std::pair<std::string, std::size_t> holdPicture(OutputBench& bench) {
  TestHost& host = bench.host();
  const std::string picture = bench.store("P", testPicture(7, 3));
  bench.writeImage(picture, "out/b.png", "P");
  host.settle();
  EXPECT_TRUE(bench.answeredOk("P"));
  bench.nameOutput("out/b.png");
  const std::size_t run = bench.plan({.name = "A", .write = Write::AtStart});
  bench.start("A");
  host.settle();
  EXPECT_TRUE(bench.answeredOk("A"));
  return {picture, run};
}

// While a read, a size query or a delete of a picture in a file that a run holds is inside the
// kit, the image names the page's path; each, and an export before them, acts on the page's
// file there, which the run's failure leaves as it was.
TEST(PageFiles, AnImageInAHeldFileNamesThePagesPathWhileItsCallIsInsideTheKit) {
  struct Row {
    const char* action;
    Gate GatedImage::*gate;
    const char* left;  // what b.png holds in the end
  };
  for (const Row& row : {Row{"qafImageReadFromFile", &GatedImage::read, "P"},
                         Row{"qafGetImageSize", &GatedImage::size, "P"},
                         Row{"qafDeleteFileFromDisk", &GatedImage::remove, "(none)"}}) {
    SCOPED_TRACE(row.action);
    OutputBench bench;
    TestHost& host = bench.host();
    const std::pair<std::string, std::size_t> held = holdPicture(bench);
    if (::testing::Test::HasFailure()) return;
    const std::string& picture = held.first;
    const std::size_t run = held.second;

    // An export reads the page's picture at its path too.
    const Answer exported = host.answer("qafGetImageAsBlob", "[\"" + picture + "\"]", "E");
    ASSERT_TRUE(exported.ok());
    const host::Bytes* bytes = exported.message.asBytes();
    ASSERT_TRUE(bytes);
    const auto decoded = host.platform().codec().decode(bytes->data(), bytes->size());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width(), 7);

    Gate& gate = bench.image(picture).*row.gate;
    gate.arm();
    bench.onImage(row.action, picture, "X");
    ASSERT_TRUE(gate.waitInside());
    EXPECT_EQ(describedPath(host, picture), "out/b.png");
    gate.open();
    host.settle();
    EXPECT_TRUE(bench.answeredOk("X"));
    bench.processor().end(run, standin::kFileWriteFailed);
    host.settle();
    EXPECT_EQ(bench.whose("out/b.png"), row.left);
    if (row.gate != &GatedImage::remove) {
      EXPECT_EQ(bench.filePathOf(picture), "out/b.png");
    }
  }
}

// No path that the page can send reaches a run's private output, not even one that spells out
// its name: a write there, however it is answered, leaves the run's output to land in the
// page's file and nothing behind.
TEST(PageFiles, NoPathThePageSendsReachesARunsOutput) {
  for (const bool throughAFolderNamedLikeAPicture : {false, true}) {
    SCOPED_TRACE(throughAFolderNamedLikeAPicture ? "through out/x.png/.." : "straight");
    OutputBench bench;
    TestHost& host = bench.host();
    bench.lay("out/b.png", "old", testPicture(3, 3));
    bench.nameOutput("out/b.png");
    const std::size_t run = bench.plan({.name = "A", .write = Write::AtStart});
    bench.start("A");
    host.settle();
    ASSERT_TRUE(bench.answeredOk("A"));
    const std::optional<std::string> handed = bench.processor().truth(run).handed;
    ASSERT_TRUE(handed);
    std::string relative = std::filesystem::relative(*handed, bench.documents()).generic_string();
    EXPECT_TRUE(handed->starts_with(bench.temporary() + "/")) << *handed;
    if (throughAFolderNamedLikeAPicture) {
      // A folder whose name holds ".png", so that no extension is added to the path.
      bench.makeFolder("out/x.png");
      relative = "out/x.png/../../" + relative;
    }
    const std::string picture = bench.store("W", testPicture(5, 3));
    bench.writeImage(picture, relative, "W");
    host.settle();
    bench.processor().end(run, standin::kSuccess);
    host.settle();
    EXPECT_EQ(bench.whose("out/b.png"), "A");
  }
}

// An image only named to a file that a run holds reads the page's picture there, whether or not
// the kit has written the run's output yet; the run's failure leaves the page's file.
TEST(PageFiles, AnImageNamedToAHeldFileReadsThePagesPicture) {
  for (const Write write : {Write::None, Write::AtStart}) {
    SCOPED_TRACE(write == Write::None ? "nothing written yet" : "the run's output written");
    OutputBench bench;
    TestHost& host = bench.host();
    bench.lay("out/b.png", "page", testPicture(9, 4));
    bench.nameOutput("out/b.png");
    const std::size_t run = bench.plan({.name = "A", .write = write});
    bench.start("A");
    host.settle();
    ASSERT_TRUE(bench.answeredOk("A"));
    const std::string image = bench.store("N", testPicture(5, 5));
    bench.giveImagePath(image, "out/b.png");
    bench.onImage("qafImageReadFromFile", image, "R");
    host.settle();
    EXPECT_TRUE(bench.answeredOk("R"));
    const Answer properties = host.answer("qafGetImageProperties", "[\"" + image + "\"]");
    EXPECT_EQ(toJson(properties.at("width")), "4");  // the picture's height
    EXPECT_EQ(toJson(properties.at("height")), "9");
    EXPECT_EQ(bench.filePathOf(image), "out/b.png");
    bench.processor().end(run, standin::kFileWriteFailed);
    host.settle();
    EXPECT_EQ(bench.whose("out/b.png"), "page");
  }
}

// The properties change that gives an image the path out/c.png, sent on the page's own thread;
// answered under "S".
void givePathAtOnce(TestHost& host, const std::string& imageID) {
  host.call("qafSetImageProperties",
            R"([{"imageID": ")" + imageID + R"(", "filePath": "out/c.png"}])", "S");
}

// A path that the page gives an image while an action on it is under way is answered at once on
// the page's thread, stands from its answer on, and reaches the kit's image behind that action:
// so while the kit reads the image's file, while the kit writes its picture, and while the
// image's write waits behind a run for its file, which then lands without pointing the image back
// at its file.
TEST(PageFiles, APathGivenWhileAnActionOnTheImageIsUnderWayStays) {
  enum class Under { Read, WriteInsideTheKit, WriteBehindARun };
  for (const Under under : {Under::Read, Under::WriteInsideTheKit, Under::WriteBehindARun}) {
    SCOPED_TRACE(under == Under::Read                ? "inside the kit's read"
                 : under == Under::WriteInsideTheKit ? "inside the kit's write"
                                                     : "while the write waits behind a run");
    OutputBench bench;
    TestHost& host = bench.host();
    const std::pair<std::string, std::size_t> held = holdPicture(bench);
    if (::testing::Test::HasFailure()) return;
    const std::size_t run = held.second;
    std::string image = held.first;
    Gate* gate = nullptr;
    if (under == Under::Read) {
      gate = &bench.image(image).read;
      gate->arm();
      bench.onImage("qafImageReadFromFile", image, "A1");
    } else {
      image = bench.store("X", testPicture(5, 3));
      if (under == Under::WriteInsideTheKit) {
        gate = &bench.image(image).write;
        gate->arm();
        bench.writeImage(image, "out/p.png", "A1");
      } else {
        bench.writeImage(image, "out/b.png", "A1");
      }
    }
    if (gate) {
      ASSERT_TRUE(gate->waitInside());
      {
        PageThread page([&] { givePathAtOnce(host, image); });
      }
      EXPECT_TRUE(bench.answeredOk("S")) << "the page's thread waited for the kit";
      EXPECT_EQ(bench.filePathOf(image), "out/c.png");
      gate->open();
    } else {
      host.settle(false);
      // Written at its private name; the page reads the path its write gave it.
      EXPECT_EQ(bench.filePathOf(image), "out/b.png");
      givePathAtOnce(host, image);
      EXPECT_TRUE(bench.answeredOk("S"));
      EXPECT_TRUE(host.answersFor("A1").empty());
    }
    bench.processor().end(run, standin::kFileWriteFailed);
    host.settle();
    EXPECT_TRUE(bench.answeredOk("A1"));
    ASSERT_TRUE(bench.answeredOk("S"));
    EXPECT_EQ(host.answersFor("S").at(0).origin, Origin::AtOnce);
    EXPECT_EQ(bench.heard({"A1", "S"}), (std::vector<std::string>{"S", "A1"}));
    EXPECT_EQ(bench.filePathOf(image), "out/c.png");
    EXPECT_EQ(bench.whose("out/b.png"), under == Under::WriteBehindARun ? "X" : "P");
    if (under == Under::WriteInsideTheKit) {
      EXPECT_EQ(bench.whose("out/p.png"), "X");
    }
  }
}

// The answer of an image write goes once the file is in place and the image names the page's
// path, so that a page that asks for the properties as it hears the answer reads that path; a
// success whose file cannot be moved in, since a folder has taken the path while the write waited
// behind a run, is the kit's write failure, and the image has no file.
TEST(PageFiles, AnImageWriteIsAnsweredOnceItsFileIsInPlace) {
  for (const bool folderTakesThePath : {false, true}) {
    SCOPED_TRACE(folderTakesThePath ? "a folder takes the path" : "the file is moved in");
    OutputBench bench;
    TestHost& host = bench.host();
    bench.lay("out/b.png", "old", testPicture(3, 3));
    bench.nameOutput("out/b.png");
    const std::size_t run = bench.plan({.name = "A"});
    bench.start("A");
    host.settle();
    ASSERT_TRUE(bench.answeredOk("A"));
    const std::string image = bench.store("X", testPicture(5, 3));
    std::optional<std::string> heardPath;
    std::optional<std::string> heardFile;
    host.delegate().onDelivery("W", [&] {
      heardFile = bench.whose("out/b.png");
      const host::Dictionary properties =
          host.services().imageArray().getImagePropertiesWithID(image);
      const auto path = properties.find("filePath");
      heardPath =
          path != properties.end() && path->second.asString() ? *path->second.asString() : "(none)";
    });
    bench.writeImage(image, "out/b.png", "W");
    host.settle();
    EXPECT_TRUE(host.answersFor("W").empty());
    if (folderTakesThePath) {
      std::filesystem::remove(bench.path("out/b.png"));
      bench.makeFolder("out/b.png");
    }
    bench.processor().end(run, standin::kFileWriteFailed);
    host.settle();
    ASSERT_EQ(host.answersFor("W").size(), 1u);
    const Answer answer = host.answersFor("W").at(0);
    if (folderTakesThePath) {
      EXPECT_FALSE(answer.ok());
      EXPECT_EQ(toJson(answer.message),
                toJson(host::Value(host::Dictionary{
                    {"ErrorMsg", host.kit().errors().findErrMsg(standin::kFileWriteFailed)},
                    {"ErrorDesc", host.kit().errors().findErrDesc(standin::kFileWriteFailed)}})));
      EXPECT_EQ(heardPath, "(none)");
      EXPECT_EQ(bench.filePathOf(image), "(none)");
    } else {
      EXPECT_TRUE(answer.ok());
      EXPECT_EQ(heardPath, "out/b.png");
      EXPECT_EQ(heardFile, "X");
    }
  }
}

// A removal of every image takes those stored as it was sent: a run's output stored while the
// removal waits behind a read stays, with its file.
TEST(PageFiles, ARemovalOfAllImagesLeavesThoseStoredAfterItWasSent) {
  OutputBench bench;
  TestHost& host = bench.host();
  const std::string picture = bench.store("P", testPicture(7, 3));
  bench.writeImage(picture, "out/p.png", "P");
  host.settle();
  ASSERT_TRUE(bench.answeredOk("P"));
  bench.nameOutput("out/q.png");
  const std::size_t run = bench.plan({.name = "A", .write = Write::AtStart});
  bench.start("A");
  host.settle();
  ASSERT_TRUE(bench.answeredOk("A"));
  Gate& read = bench.image(picture).read;
  read.arm();
  bench.onImage("qafImageReadFromFile", picture, "R");
  ASSERT_TRUE(read.waitInside());
  host.call("qafRemoveAllImages", "[]", "X");
  bench.processor().end(run, standin::kSuccess);
  ASSERT_TRUE(bench.answeredOk("L", 2));
  const Answer event = host.answersFor("L").at(1);
  const host::Value* outputID = event.message.find("ID");
  ASSERT_TRUE(outputID && outputID->asString());
  const std::string output = *outputID->asString();
  read.open();
  host.settle();
  EXPECT_TRUE(bench.answeredOk("X"));
  EXPECT_EQ(bench.filePathOf(output), "out/q.png");
  EXPECT_EQ(bench.whose("out/q.png"), "A");
  EXPECT_EQ(bench.whose("out/p.png"), "(none)");
  EXPECT_FALSE(host.answer("qafGetImageProperties", "[\"" + picture + "\"]", "gone").ok());
}

// An action on an image that its removal, sent before it, has removed by its turn finds no image;
// so does a write, which finds no image in a file already either: a write of an image given a
// file by the actions ahead of it fails as that of an image in a file, and writes nothing.
TEST(PageFiles, AWriteFindsItsImageAsTheActionsAheadOfItLeftIt) {
  for (const bool removed : {true, false}) {
    SCOPED_TRACE(removed ? "removed ahead of the write" : "given a file ahead of the write");
    OutputBench bench;
    TestHost& host = bench.host();
    bench.lay("out/r.png", "r", testPicture(9, 4));
    const std::string image = bench.store("I", testPicture(5, 3));
    Gate& read = bench.image(image).read;
    read.arm();
    bench.onImage("qafImageReadFromFile", image, "R");
    ASSERT_TRUE(read.waitInside());
    {
      // The page's thread, which a property change keeps until the read ahead of it is answered.
      PageThread page([&] {
        if (removed) {
          host.call("qafRemoveImages", "[[\"" + image + "\"]]", "X");
        } else {
          host.call("qafSetImageProperties",
                    R"([{"imageID": ")" + image + R"(", "filePath": "out/r.png"}])", "S");
          bench.onImage("qafImageReadFromFile", image, "X");
        }
        bench.writeImage(image, "out/w.png", "W");
      });
      read.open();
    }
    host.settle();
    EXPECT_TRUE(bench.answeredOk("X"));
    ASSERT_EQ(host.answersFor("W").size(), 1u);
    EXPECT_FALSE(host.answersFor("W").at(0).ok());
    EXPECT_EQ(
        toJson(host.answersFor("W").at(0).message),
        toJson(host::Value(removed ? "The image id you have sent is not valid." : kAlreadyInFile)));
    EXPECT_EQ(bench.whose("out/w.png"), "(none)");
    if (!removed) {
      EXPECT_EQ(bench.filePathOf(image), "out/r.png");
    }
  }
}

// An export into a file that a run holds is made at once, at a private name, and is moved in and
// answered once the run's result has been heard: the file then holds the export.
TEST(PageFiles, AnExportIntoAHeldFileIsMadeAtOnceAndAnsweredOnceInPlace) {
  OutputBench bench;
  TestHost& host = bench.host();
  bench.name("stats.csv");
  ASSERT_TRUE(host.answer("qamAppStatsSetOptions", R"([{"filePath": "stats.csv"}])").ok());
  ASSERT_TRUE(host.answer("qamAppStatsStartRecord").ok());
  ASSERT_TRUE(host.answer("qamAppStatsBeginSession", R"([{"category": "c"}])").ok());
  ASSERT_TRUE(host.answer("qamAppStatsWriteToFile").ok());
  bench.lay("out/b.csv", "old", testPicture(3, 3));
  bench.nameOutput("out/b.csv");
  const std::size_t run = bench.plan({.name = "A"});
  bench.start("A");
  host.settle();
  ASSERT_TRUE(bench.answeredOk("A"));
  host.call("qamAppStatsExport", R"([{"filePath": "out/b.csv", "format": "CSV"}])", "E");
  host.settle();
  EXPECT_TRUE(host.answersFor("E").empty());
  std::size_t made = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(bench.temporary()))
    made += entry.is_regular_file();
  EXPECT_EQ(made, 1u) << "the export, at its private name";
  bench.processor().end(run, standin::kFileWriteFailed);
  host.settle();
  EXPECT_TRUE(bench.answeredOk("E"));
  EXPECT_EQ(bench.heard({"L", "E"}), (std::vector<std::string>{"L", "L", "E"}));
  EXPECT_TRUE(contentOf(bench.path("out/b.csv")).starts_with("sequence,"));
}

// A second write of one image, sent while the first is inside the kit, is answered as the write
// of an image that has its file; only the first file is written.
TEST(PageFiles, AnImageGoesIntoOneFile) {
  OutputBench bench;
  TestHost& host = bench.host();
  const std::string picture = bench.store("I", testPicture(5, 3));
  Gate& write = bench.image(picture).write;
  write.arm();
  bench.writeImage(picture, "out/q.png", "Q");
  ASSERT_TRUE(write.waitInside());
  bench.writeImage(picture, "out/r.png", "R");
  // The second write is to wait for the first. Give it the time to show that it does not: to
  // name its own file or be answered. A sound plugin only loses the time.
  Gate& name = bench.image(picture).name;
  const int named = name.calls();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (name.calls() == named && host.answersFor("R").empty() &&
         std::chrono::steady_clock::now() < giveUp)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  write.open();
  host.settle();
  EXPECT_TRUE(bench.answeredOk("Q"));
  ASSERT_EQ(host.answersFor("R").size(), 1u);
  EXPECT_FALSE(host.answersFor("R").at(0).ok());
  EXPECT_EQ(toJson(host.answersFor("R").at(0).message), toJson(host::Value(kAlreadyInFile)));
  EXPECT_EQ(bench.whose("out/q.png"), "I");
  EXPECT_EQ(bench.whose("out/r.png"), "(none)");
  EXPECT_EQ(bench.filePathOf(picture), "out/q.png");
}

// A delete of an image whose write waits behind a run is served at once: it deletes the picture
// that the image names, at the write's private name, and is answered; the write then lands in its
// turn, is answered after the delete, and leaves the page's file deleted and the image with no
// file, as the write and then the delete, run one at a time, leave them.
TEST(PageFiles, ADeleteSentAfterAWaitingWriteIsServedAtOnce) {
  OutputBench bench;
  TestHost& host = bench.host();
  bench.nameOutput("out/q.png");
  const std::size_t run = bench.plan({.name = "A", .write = Write::AtStart});
  bench.start("A");
  host.settle();
  ASSERT_TRUE(bench.answeredOk("A"));
  const std::string picture = bench.store("I", testPicture(5, 3));
  bench.writeImage(picture, "out/q.png", "W");
  host.settle(false);
  bench.onImage("qafDeleteFileFromDisk", picture, "D");
  host.settle(false);
  EXPECT_TRUE(host.answersFor("W").empty());
  EXPECT_TRUE(bench.answeredOk("D"));
  bench.processor().end(run, standin::kSuccess);
  host.settle();
  EXPECT_EQ(bench.heard({"L", "W", "D"}), (std::vector<std::string>{"L", "D", "L", "W"}));
  EXPECT_TRUE(bench.answeredOk("W"));
  EXPECT_EQ(bench.whose("out/q.png"), "(none)");
  EXPECT_EQ(bench.filePathOf(picture), "(none)");
  bench.expectTidy("once the write has landed");
}

// Run B, started into p.png, joins q.png, which run A holds and an image write waits for: B's
// join takes its place behind the write, so that once A's result has come q.png ends with B's
// output. (Were B's result to come first, the name at which the kit wrote it, which the change
// gave both runs under way, would not tell whose output it is.)
TEST(PageFiles, AJoinTakesItsPlaceBehindAWriteThatWaitsForTheFile) {
  for (const bool bSucceeds : {true, false}) {
    SCOPED_TRACE(bSucceeds ? "B succeeds" : "B fails");
    OutputBench bench;
    TestHost& host = bench.host();
    bench.lay("out/p.png", "old p", testPicture(3, 3));
    bench.lay("out/q.png", "old q", testPicture(4, 3));
    bench.nameOutput("out/q.png");
    const std::size_t a = bench.plan({.name = "A", .write = Write::AtStart});
    bench.start("A");
    host.settle();
    ASSERT_TRUE(bench.answeredOk("A"));
    const std::string picture = bench.store("W", testPicture(5, 3));
    bench.writeImage(picture, "out/q.png", "W");
    host.settle();
    EXPECT_TRUE(host.answersFor("W").empty());
    bench.nameOutput("out/p.png");
    const std::size_t b = bench.plan({.name = "B", .write = Write::AtResult, .readsLate = true});
    bench.start("B");
    host.settle();
    ASSERT_TRUE(bench.answeredOk("B"));
    bench.nameOutput("out/q.png");

    bench.processor().end(a, standin::kSuccess);
    host.settle();
    EXPECT_TRUE(bench.answeredOk("W"));
    EXPECT_EQ(bench.whose("out/q.png"), "W");
    bench.processor().end(b, bSucceeds ? standin::kSuccess : standin::kFileWriteFailed);
    host.settle();
    EXPECT_EQ(bench.whose("out/q.png"), bSucceeds ? "B" : "W");
    EXPECT_EQ(bench.whose("out/p.png"), "old p");
  }
}

// A result that comes while the only start is inside the kit, which then refuses it, ends no
// later run: the next accepted run keeps its file until its own result has been heard.
TEST(PageFiles, AResultWhileARefusedStartIsInsideEndsNoLaterRun) {
  OutputBench bench;
  TestHost& host = bench.host();
  bench.lay("out/q.png", "old", testPicture(3, 3));
  bench.nameOutput("out/q.png");
  bench.plan({.name = "A", .answer = standin::kProcessorBusy, .inside = [&](std::size_t run) {
                bench.processor().result(run, standin::kFileWriteFailed);
              }});
  bench.start("A");
  host.settle();
  ASSERT_EQ(host.answersFor("A").size(), 1u);
  EXPECT_FALSE(host.answersFor("A").at(0).ok());
  const std::size_t b = bench.plan({.name = "B", .write = Write::AtStart});
  bench.start("B");
  host.settle();
  ASSERT_TRUE(bench.answeredOk("B"));
  const std::string picture = bench.store("W", testPicture(5, 3));
  bench.writeImage(picture, "out/q.png", "W");
  host.settle();
  EXPECT_TRUE(host.answersFor("W").empty());
  bench.processor().end(b, standin::kSuccess);
  host.settle();
  EXPECT_TRUE(bench.answeredOk("W"));
  ASSERT_FALSE(host.answersFor("L").empty());
  EXPECT_TRUE(host.answersFor("L").back().ok());
  const std::vector<std::string> order = bench.heard({"L", "W"});
  ASSERT_GE(order.size(), 2u);
  EXPECT_EQ(order.back(), "W");
  EXPECT_EQ(bench.whose("out/q.png"), "W");
}

// A failure heard while its start is still inside the kit, which then accepts it, is a failure:
// what the kit had written of the output goes, and the page's file stays.
TEST(PageFiles, AFailureHeardInsideItsStartLeavesNoPartialOutput) {
  OutputBench bench;
  TestHost& host = bench.host();
  bench.lay("out/q.png", "old", testPicture(3, 3));
  bench.nameOutput("out/q.png");
  bench.plan({.name = "A", .inside = [&](std::size_t run) {
                if (const auto handed = bench.processor().truth(run).handed)
                  bench.processor().writeOutput(run, *handed);
                bench.processor().result(run, standin::kFileWriteFailed);
              }});
  bench.start("A");
  host.settle();
  ASSERT_TRUE(bench.answeredOk("A"));
  ASSERT_EQ(host.answersFor("L").size(), 2u);
  EXPECT_FALSE(host.answersFor("L").at(1).ok());
  EXPECT_EQ(bench.whose("out/q.png"), "old");
}

// An output that a crash left where the kit was handed its name is gone once the services have
// started again, and the page's file is as it was.
TEST(PageFiles, AnOutputThatACrashLeftIsGoneWhenTheServicesStartAgain) {
  OutputBench bench;
  bench.lay("out/b.png", "old", testPicture(3, 3));
  bench.nameOutput("out/b.png");
  const std::size_t run = bench.plan({.name = "A", .write = Write::AtStart});
  bench.start("A");
  bench.host().settle();
  ASSERT_TRUE(bench.answeredOk("A"));
  const std::optional<std::string> handed = bench.processor().truth(run).handed;
  ASSERT_TRUE(handed);
  const std::optional<std::vector<std::uint8_t>> output = platform::readWholeFile(*handed);
  ASSERT_TRUE(output);
  bench.restartAfterCrash([&] {
    std::filesystem::create_directories(std::filesystem::path(*handed).parent_path());
    ASSERT_TRUE(platform::writeWholeFile(*handed, *output));
  });
  bench.host().settle();
  bench.expectTidy("after the services started again");
  EXPECT_EQ(bench.whose("out/b.png"), "old");
}

}  // namespace
}  // namespace webshell::testing
