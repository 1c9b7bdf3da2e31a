// Where an image's actions end: each answer, every file's bytes and the image's properties are
// those of the page's actions run one at a time in the order sent, whatever waits for a file;
// a write that fails leaves the page's view as it was; and the page's thread never waits for the
// kit, not while the kit holds an image call, nor where the host acts inside a delivery or the
// kit waits inside its call for the main queue.
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output_bench.h"
#include "page_threads.h"
#include "path_probes.h"
#include "test_host.h"
#include "webshellplugin/standin/error_codes.h"

namespace webshell::testing {
namespace {

constexpr const char* kImageIdNotValid = "The image id you have sent is not valid.";
// A call that waited for a kit kept inside a gate would take the gate's 20 s.
constexpr auto kLongBeforeTheGate = std::chrono::seconds(5);

std::string imageArgument(const std::string& imageID) { return "[\"" + imageID + "\"]"; }

// The error dictionary of the kit's code, as the page hears it.
host::Value codeAnswer(TestHost& host, int code) {
  return host::Value(host::Dictionary{{"ErrorMsg", host.kit().errors().findErrMsg(code)},
                                      {"ErrorDesc", host.kit().errors().findErrDesc(code)}});
}

std::string tagArguments(const std::string& imageID, const std::string& tag) {
  return R"([{"imageID": ")" + imageID + R"(", "tag": ")" + tag + R"("}])";
}

// The image's "filePath" as a properties read answers it now, "(none)" without one.
std::string pathNow(TestHost& host, const std::string& imageID, const std::string& callback) {
  host.call("qafGetImageProperties", imageArgument(imageID), callback);
  const std::vector<Answer> answers = host.answersFor(callback);
  if (answers.size() != 1 || !answers[0].ok()) return "(no answer)";
  const host::Value* path = answers[0].message.find("filePath");
  return path && path->asString() ? *path->asString() : "(none)";
}

// I's first write waits for out/p.png, which another writer holds, and its second for out/q.png.
// With a delete between them the second finds the image with no file and waits too: once both
// have landed p.png is gone, as the delete after the first left it, and the image names q.png,
// which the page's next delete removes. Without it the second is told the image is in a file,
// at once, and the first lands in p.png. A properties read after each waiting write shows its path.
TEST(ImageEnds, TwoWritesOfAnImageAroundADeleteEndAsRunInTheOrderSent) {
  for (const bool deleteBetween : {true, false}) {
    SCOPED_TRACE(deleteBetween ? "a delete between the writes" : "no delete between them");
    OutputBench bench;
    TestHost& host = bench.host();
    bench.lay("out/p.png", "old p", testPicture(3, 3));
    bench.lay("out/q.png", "old q", testPicture(2, 2));
    platform::PathHold p = holdOf(bench.path("out/p.png"));
    platform::PathHold q = holdOf(bench.path("out/q.png"));
    const std::string image = bench.store("I", testPicture(5, 3));
    bench.writeImage(image, "out/p.png", "W1");
    EXPECT_EQ(pathNow(host, image, "G1"), "out/p.png");
    if (deleteBetween) bench.onImage("qafDeleteFileFromDisk", image, "D");
    bench.writeImage(image, "out/q.png", "W2");
    EXPECT_EQ(pathNow(host, image, "G2"), deleteBetween ? "out/q.png" : "out/p.png");
    host.settle();
    EXPECT_TRUE(host.answersFor("W1").empty());
    if (deleteBetween) {
      // The delete is answered in p.png's turn, behind the first write.
      EXPECT_TRUE(host.answersFor("D").empty());
      EXPECT_TRUE(host.answersFor("W2").empty());
    } else {
      ASSERT_EQ(host.answersFor("W2").size(), 1u);
      EXPECT_EQ(host.answersFor("W2").at(0).message, host::Value(kAlreadyInFile));
    }

    p.release();
    host.settle();
    EXPECT_TRUE(bench.answeredOk("W1"));
    if (deleteBetween) {
      EXPECT_EQ(bench.heard({"W1", "D"}), (std::vector<std::string>{"W1", "D"}));
    }
    EXPECT_EQ(bench.whose("out/p.png"), deleteBetween ? "(none)" : "I");
    q.release();
    host.settle();
    if (deleteBetween) {
      EXPECT_TRUE(bench.answeredOk("W2"));
    }
    EXPECT_EQ(bench.whose("out/q.png"), deleteBetween ? "I" : "old q");
    EXPECT_EQ(bench.filePathOf(image), deleteBetween ? "out/q.png" : "out/p.png");

    bench.onImage("qafDeleteFileFromDisk", image, "D2");
    host.settle();
    EXPECT_TRUE(bench.answeredOk("D2"));
    EXPECT_EQ(bench.whose("out/p.png"), "(none)");
    EXPECT_EQ(bench.whose("out/q.png"), deleteBetween ? "(none)" : "old q");
    EXPECT_EQ(bench.filePathOf(image), "(none)");
    bench.expectTidy("once both writes have landed");
  }
}

// A delete of the image, its removal or a removal of all, sent after its write that waits for
// the page's file, takes its place in that file behind the write and is answered there: once the
// write has landed the page's file is deleted, as the write and then that action would leave it,
// and the image has no file or is gone.
TEST(ImageEnds, AFileChangeSentAfterAWaitingWriteLeavesThePagesFileAsItSays) {
  for (const char* action : {"qafDeleteFileFromDisk", "qafRemoveImages", "qafRemoveAllImages"}) {
    SCOPED_TRACE(action);
    OutputBench bench;
    TestHost& host = bench.host();
    bench.lay("out/p.png", "old", testPicture(3, 3));
    platform::PathHold p = holdOf(bench.path("out/p.png"));
    const std::string image = bench.store("I", testPicture(5, 3));
    bench.writeImage(image, "out/p.png", "W");
    const std::string actionName = action;
    if (actionName == "qafRemoveImages") {
      host.call(action, "[" + imageArgument(image) + "]", "A");
    } else if (actionName == "qafRemoveAllImages") {
      host.call(action, "[]", "A");
    } else {
      bench.onImage(action, image, "A");
    }
    host.settle();
    EXPECT_TRUE(host.answersFor("A").empty());
    EXPECT_TRUE(host.answersFor("W").empty());
    EXPECT_EQ(bench.whose("out/p.png"), "old");
    p.release();
    host.settle();
    EXPECT_TRUE(bench.answeredOk("W"));
    EXPECT_TRUE(bench.answeredOk("A"));
    EXPECT_EQ(bench.heard({"W", "A"}), (std::vector<std::string>{"W", "A"}));
    EXPECT_EQ(bench.whose("out/p.png"), "(none)");
    if (actionName == "qafDeleteFileFromDisk") {
      EXPECT_EQ(bench.filePathOf(image), "(none)");
    } else {
      EXPECT_FALSE(host.answer("qafGetImageProperties", imageArgument(image), "gone").ok());
    }
    bench.expectTidy("once the write has landed");
  }
}

// A delete or removal of an image that names out/p.png, sent after another image's write into
// p.png that waits, leaves p.png deleted once that write has landed, as run one at a time: so
// where the image's own write waits ahead of the other's, and where the image's file was in
// place already.
TEST(ImageEnds, ADeleteSentAfterAnotherImagesWaitingWriteEndsTheFile) {
  for (const bool ownWriteWaits : {true, false}) {
    for (const bool removal : {true, false}) {
      SCOPED_TRACE(std::string(ownWriteWaits ? "its own write waits too" : "its file in place") +
                   (removal ? ", removed" : ", deleted"));
      OutputBench bench;
      TestHost& host = bench.host();
      const std::string image = bench.store("I", testPicture(5, 3));
      const std::string other = bench.store("J", testPicture(4, 6));
      std::optional<platform::PathHold> p;
      if (ownWriteWaits) p = holdOf(bench.path("out/p.png"));
      bench.writeImage(image, "out/p.png", "WI");
      host.settle();
      if (!ownWriteWaits) {
        ASSERT_TRUE(bench.answeredOk("WI"));
        p = holdOf(bench.path("out/p.png"));
      }
      bench.writeImage(other, "out/p.png", "WJ");
      if (removal) {
        host.call("qafRemoveImages", "[" + imageArgument(image) + "]", "A");
      } else {
        bench.onImage("qafDeleteFileFromDisk", image, "A");
      }
      host.settle();
      EXPECT_TRUE(host.answersFor("A").empty());
      p->release();
      host.settle();
      EXPECT_TRUE(bench.answeredOk("WI"));
      EXPECT_TRUE(bench.answeredOk("WJ"));
      EXPECT_TRUE(bench.answeredOk("A"));
      EXPECT_EQ(bench.heard({"WJ", "A"}), (std::vector<std::string>{"WJ", "A"}));
      EXPECT_EQ(bench.whose("out/p.png"), "(none)");
      bench.expectTidy("once the writes have landed");
    }
  }
}

// Two images in out/p.png, both deleted while a writer holds it: the second delete is answered
// in its turn in p.png with the code run one at a time gives, the delete failure where the first
// took the file, and success where a third image's write sent between them put one back, which
// it then deletes.
TEST(ImageEnds, ADeleteIsAnsweredAsTheFileStandsInItsTurn) {
  for (const bool writeBetween : {false, true}) {
    SCOPED_TRACE(writeBetween ? "a write between the deletes" : "the deletes alone");
    OutputBench bench;
    TestHost& host = bench.host();
    const std::string first = bench.store("I", testPicture(5, 3));
    const std::string second = bench.store("J", testPicture(4, 6));
    const std::string third = bench.store("K", testPicture(7, 2));
    bench.writeImage(first, "out/p.png", "WI");
    bench.writeImage(second, "out/p.png", "WJ");
    host.settle();
    ASSERT_TRUE(bench.answeredOk("WI"));
    ASSERT_TRUE(bench.answeredOk("WJ"));
    platform::PathHold p = holdOf(bench.path("out/p.png"));
    bench.onImage("qafDeleteFileFromDisk", first, "D1");
    if (writeBetween) bench.writeImage(third, "out/p.png", "WK");
    bench.onImage("qafDeleteFileFromDisk", second, "D2");
    host.settle();
    EXPECT_TRUE(host.answersFor("D1").empty());
    EXPECT_TRUE(host.answersFor("D2").empty());
    EXPECT_EQ(bench.whose("out/p.png"), "J");
    p.release();
    host.settle();
    EXPECT_TRUE(bench.answeredOk("D1"));
    ASSERT_EQ(host.answersFor("D2").size(), 1u);
    if (writeBetween) {
      EXPECT_TRUE(bench.answeredOk("WK"));
      EXPECT_TRUE(bench.answeredOk("D2"));
    } else {
      EXPECT_EQ(host.answersFor("D2").at(0).message, codeAnswer(host, standin::kFileDeleteFailed));
    }
    EXPECT_EQ(bench.whose("out/p.png"), "(none)");
    EXPECT_EQ(bench.filePathOf(first), "(none)");
    EXPECT_EQ(bench.filePathOf(second), "(none)");
    bench.expectTidy("once the deletes are done");
  }
}

// A delete of I waits in out/p.png's turn, which another writer holds; a blob read, a second
// delete and a property read of I sent after it are served meanwhile, and the property read is
// answered at once, but the other two answers wait for the first delete's and follow it in the
// order sent: the second delete finds the image with no file.
TEST(ImageEnds, AnImagesAnswersFollowAnEarlierDeleteThatWaitsForItsFile) {
  OutputBench bench;
  TestHost& host = bench.host();
  const std::string image = bench.store("I", testPicture(5, 3));
  bench.writeImage(image, "out/p.png", "W");
  host.settle();
  ASSERT_TRUE(bench.answeredOk("W"));
  platform::PathHold p = holdOf(bench.path("out/p.png"));
  bench.onImage("qafDeleteFileFromDisk", image, "D1");
  bench.onImage("qafGetImageAsBlob", image, "B");
  bench.onImage("qafDeleteFileFromDisk", image, "D2");
  EXPECT_EQ(pathNow(host, image, "G"), "(none)");
  host.settle();
  EXPECT_TRUE(host.answersFor("D1").empty());
  EXPECT_TRUE(host.answersFor("B").empty());
  EXPECT_TRUE(host.answersFor("D2").empty());
  EXPECT_EQ(bench.whose("out/p.png"), "I");
  p.release();
  host.settle();
  EXPECT_TRUE(bench.answeredOk("D1"));
  EXPECT_TRUE(bench.answeredOk("B"));
  ASSERT_EQ(host.answersFor("D2").size(), 1u);
  EXPECT_EQ(host.answersFor("D2").at(0).message, codeAnswer(host, standin::kNoFilePath));
  EXPECT_EQ(bench.heard({"G", "D1", "B", "D2"}), (std::vector<std::string>{"G", "D1", "B", "D2"}));
  EXPECT_EQ(bench.whose("out/p.png"), "(none)");
  bench.expectTidy("once the deletes are answered");
}

// I's write into out/p.png waits for the file, which another writer holds, and a delete of I
// takes its place there behind it; a folder then takes the page's path, so the landing fails. Run
// one at a time the failed write leaves I with no file: the delete is told so, not that it could
// not delete, and leaves the path alone.
TEST(ImageEnds, ADeleteSentAfterAWriteWhoseLandingFailsFindsNoFile) {
  OutputBench bench;
  TestHost& host = bench.host();
  platform::PathHold p = holdOf(bench.path("out/p.png"));
  const std::string image = bench.store("I", testPicture(5, 3));
  bench.writeImage(image, "out/p.png", "W");
  bench.onImage("qafDeleteFileFromDisk", image, "D");
  host.settle();
  EXPECT_TRUE(host.answersFor("D").empty());
  bench.makeFolder("out/p.png");
  p.release();
  host.settle();
  ASSERT_EQ(host.answersFor("W").size(), 1u);
  EXPECT_EQ(host.answersFor("W").at(0).message, writeFailure(host));
  ASSERT_EQ(host.answersFor("D").size(), 1u);
  EXPECT_EQ(host.answersFor("D").at(0).message, codeAnswer(host, standin::kNoFilePath));
  EXPECT_EQ(bench.heard({"W", "D"}), (std::vector<std::string>{"W", "D"}));
  EXPECT_TRUE(std::filesystem::is_directory(bench.path("out/p.png")));
  EXPECT_EQ(bench.filePathOf(image), "(none)");
  bench.expectTidy("after the failed landing");
}

// A write that the kit fails, with a kit whose file path is the one last named: the image names
// no file after it, and neither a later delete nor its removal reaches the page's file, which
// keeps its bytes. A write that lands after a later change gave the image another path, and whose
// file cannot be put in place, leaves that other path to the image and its file untouched.
TEST(ImageEnds, AFailedWriteLeavesThePagesViewAsItWas) {
  OutputBench bench;
  TestHost& host = bench.host();
  bench.lay("out/p.png", "old", testPicture(3, 3));
  const std::string image = bench.store("I", testPicture(5, 3));
  GatedImage& kept = bench.image(image);
  kept.answersNamedPath = true;
  kept.failsPartWay = true;
  bench.writeImage(image, "out/p.png", "W");
  host.settle();
  ASSERT_EQ(host.answersFor("W").size(), 1u);
  EXPECT_EQ(host.answersFor("W").at(0).message, writeFailure(host));
  EXPECT_EQ(bench.filePathOf(image), "(none)");
  bench.onImage("qafDeleteFileFromDisk", image, "D");
  host.call("qafRemoveImages", "[" + imageArgument(image) + "]", "X");
  host.settle();
  EXPECT_TRUE(bench.answeredOk("X"));
  EXPECT_EQ(bench.whose("out/p.png"), "old");
  bench.expectTidy("after the failed write");
}

TEST(ImageEnds, AFailedLandingLeavesTheFileALaterChangeGave) {
  OutputBench bench;
  TestHost& host = bench.host();
  bench.lay("out/r.png", "r", testPicture(9, 4));
  platform::PathHold p = holdOf(bench.path("out/p.png"));
  const std::string image = bench.store("I", testPicture(5, 3));
  bench.image(image).answersNamedPath = true;
  bench.writeImage(image, "out/p.png", "W");
  host.call("qafSetImageProperties",
            R"([{"imageID": ")" + image + R"(", "filePath": "out/r.png"}])", "S");
  host.settle();
  EXPECT_TRUE(bench.answeredOk("S"));
  // A folder takes the page's path while the write waits: its file cannot be moved in.
  bench.makeFolder("out/p.png");
  p.release();
  host.settle();
  ASSERT_EQ(host.answersFor("W").size(), 1u);
  EXPECT_EQ(host.answersFor("W").at(0).message, writeFailure(host));
  EXPECT_EQ(bench.whose("out/r.png"), "r");
  // The image names r.png, which a read makes its file.
  bench.onImage("qafImageReadFromFile", image, "R");
  host.settle();
  EXPECT_TRUE(bench.answeredOk("R"));
  EXPECT_EQ(bench.filePathOf(image), "out/r.png");
  EXPECT_EQ(bench.whose("out/r.png"), "r");
}

// Actions sent while a write that the kit will fail is still inside the kit find the image as
// that failure leaves it: a second write of it is written, and fails in its turn, rather than
// told the image is in a file, also after a path given meanwhile; such a path is only named, as
// for an image with no file, and becomes its file once read. A properties read meanwhile shows the
// write's file, and whether the picture is held as a file follows it.
TEST(ImageEnds, ActionsSentBehindAWriteThatFailsFindTheImageWithNoFile) {
  for (const int sent : {0, 1, 2}) {
    const bool secondWrite = sent != 1, pathGiven = sent != 0;
    SCOPED_TRACE(sent == 0 ? "a second write" : sent == 1 ? "a path given" : "a path, a write");
    OutputBench bench;
    TestHost& host = bench.host();
    bench.lay("out/p.png", "old", testPicture(3, 3));
    bench.lay("out/q.png", "q", testPicture(9, 4));
    const std::string image = bench.store("I", testPicture(5, 3));
    GatedImage& kept = bench.image(image);
    kept.failsPartWay = true;
    kept.write.arm();
    bench.writeImage(image, "out/p.png", "W1");
    ASSERT_TRUE(kept.write.waitInside());
    host.call("qafGetImageProperties", imageArgument(image), "G");
    ASSERT_EQ(host.answersFor("G").size(), 1u);
    const Answer during = host.answersFor("G").at(0);
    EXPECT_EQ(toJson(during.at("filePath")), "\"out/p.png\"");
    EXPECT_EQ(toJson(during.at("fileRep")), "\"FILE_STORED\"");
    EXPECT_EQ(toJson(during.at("representation")), "\"IMAGE_REP_BOTH\"");
    if (pathGiven) {
      host.call("qafSetImageProperties",
                R"([{"imageID": ")" + image + R"(", "filePath": "out/q.png"}])", "S");
      EXPECT_TRUE(bench.answeredOk("S"));
    }
    if (secondWrite) bench.writeImage(image, "out/p.png", "W2");
    kept.write.open();
    host.settle();
    ASSERT_EQ(host.answersFor("W1").size(), 1u);
    EXPECT_EQ(host.answersFor("W1").at(0).message, writeFailure(host));
    if (secondWrite) {
      ASSERT_EQ(host.answersFor("W2").size(), 1u);
      EXPECT_EQ(host.answersFor("W2").at(0).message, writeFailure(host));
    }
    const Answer after = host.answer("qafGetImageProperties", imageArgument(image), "G2");
    EXPECT_EQ(after.message.find("filePath"), nullptr);
    EXPECT_EQ(toJson(after.at("fileRep")), "\"FILE_REP_UNKNOWN\"");
    EXPECT_EQ(bench.whose("out/p.png"), "old");
    if (pathGiven) {
      bench.onImage("qafImageReadFromFile", image, "R");
      host.settle();
      EXPECT_TRUE(bench.answeredOk("R"));
      EXPECT_EQ(bench.filePathOf(image), "out/q.png");
      EXPECT_EQ(bench.whose("out/q.png"), "q");
    }
    bench.expectTidy("after the failed writes");
  }
}

// A write's landing waits for the action of its image that is inside the kit: the write whose
// file comes free while the kit reads the image is answered only once that read is out.
TEST(ImageEnds, ALandingWaitsForTheImagesActionInsideTheKit) {
  OutputBench bench;
  TestHost& host = bench.host();
  bench.lay("out/r.png", "r", testPicture(9, 4));
  platform::PathHold p = holdOf(bench.path("out/p.png"));
  const std::string image = bench.store("I", testPicture(5, 3));
  bench.writeImage(image, "out/p.png", "W");
  host.settle();
  Gate& read = bench.image(image).read;
  read.arm();
  bench.onImage("qafImageReadFromFile", image, "R");
  ASSERT_TRUE(read.waitInside());
  p.release();
  EXPECT_FALSE(answeredWithin(host, "W", std::chrono::milliseconds(300)))
      << "the landing was served beside the image's read";
  read.open();
  host.settle();
  EXPECT_EQ(bench.heard({"R", "W"}), (std::vector<std::string>{"R", "W"}));
  EXPECT_TRUE(bench.answeredOk("W"));
  EXPECT_EQ(bench.whose("out/p.png"), "I");
  EXPECT_EQ(bench.filePathOf(image), "out/p.png");
}

// An image in a file is told so before the path's extension is matched to its type: a type that
// no extension fits fails a write only of an image with no file, which writes nothing.
TEST(ImageEnds, AnImageInAFileIsToldSoBeforeItsExtensionIsJudged) {
  OutputBench bench;
  TestHost& host = bench.host();
  const std::string inFile = bench.store("I", testPicture(5, 3));
  const std::string noFile = bench.store("J", testPicture(4, 6));
  bench.writeImage(inFile, "out/p.png", "P");
  host.settle();
  ASSERT_TRUE(bench.answeredOk("P"));
  for (const std::string& imageID : {inFile, noFile}) {
    EXPECT_TRUE(host.answer("qafSetImageProperties",
                            R"([{"imageID": ")" + imageID + R"(", "mimeType": "MIMETYPE_LAST"}])")
                    .ok());
  }
  bench.writeImage(inFile, "out/x.jpg", "again");
  bench.writeImage(noFile, "out/y.jpg", "first");
  host.settle();
  ASSERT_EQ(host.answersFor("again").size(), 1u);
  EXPECT_EQ(host.answersFor("again").at(0).message, host::Value(kAlreadyInFile));
  ASSERT_EQ(host.answersFor("first").size(), 1u);
  EXPECT_EQ(host.answersFor("first").at(0).message,
            host::Value("Given File extension is different from Image Mime Type."));
  EXPECT_EQ(bench.whose("out/x.jpg"), "(none)");
  EXPECT_EQ(bench.whose("out/y.jpg"), "(none)");
  EXPECT_EQ(bench.filePathOf(inFile), "out/p.png");
}

// Where the services' writers' folder is refused no private name can be had: the kit is handed
// no path at all, and the write is refused with the write failure's dictionary, the page's file
// and the image as they were.
TEST(ImageEnds, AWriteWithNoPrivateNameIsRefusedWithoutTheKit) {
  OutputBench bench;
  test_support::TempFolder elsewhere;
  const std::string plugin = bench.temporary() + "/plugin-writers";
  bench.restartAfterCrash([&] {
    std::filesystem::remove_all(plugin);
    std::filesystem::create_directory_symlink(elsewhere.path(), plugin);
  });
  TestHost& host = bench.host();
  ASSERT_FALSE(host.services().writersFolder().usable());
  bench.lay("out/p.png", "old", testPicture(3, 3));
  const std::string image = bench.store("I", testPicture(5, 3));
  bench.writeImage(image, "out/p.png", "W");
  host.settle();
  ASSERT_EQ(host.answersFor("W").size(), 1u);
  EXPECT_EQ(host.answersFor("W").at(0).status, host::ResultStatus::Error);
  EXPECT_EQ(host.answersFor("W").at(0).message, writeFailure(host));
  EXPECT_TRUE(bench.image(image).handed().empty()) << "the kit was handed a path";
  EXPECT_EQ(bench.whose("out/p.png"), "old");
  EXPECT_EQ(bench.filePathOf(image), "(none)");
  bench.restartAfterCrash([&] { std::filesystem::remove(plugin); });
}

// Runs the calls on a page's thread of the test's own and answers how long they kept it.
std::chrono::steady_clock::duration pageTime(const std::function<void()>& calls) {
  const auto start = std::chrono::steady_clock::now();
  { PageThread page(calls); }
  return std::chrono::steady_clock::now() - start;
}

// While the kit keeps the image's write inside, and then its removal among all the images, the
// properties, a change of them, the count and the IDs are each answered at once, on the page's
// thread, as the actions sent before them leave the store.
TEST(ImageEnds, ThePagesThreadNeverWaitsForTheKit) {
  OutputBench bench;
  TestHost& host = bench.host();
  const std::string image = bench.store("I", testPicture(5, 3));
  Gate& write = bench.image(image).write;
  write.arm();
  bench.writeImage(image, "out/p.png", "W");
  ASSERT_TRUE(write.waitInside());
  EXPECT_LT(pageTime([&] {
              host.call("qafGetImageProperties", imageArgument(image), "G");
              host.call("qafSetImageProperties", tagArguments(image, "seen"), "S");
              host.call("qafGetImageProperties", imageArgument(image), "G2");
              host.call("qafGetTotalImages", "[]", "T");
              host.call("qafGetImageIds", "[]", "N");
            }),
            kLongBeforeTheGate);
  for (const char* callback : {"G", "S", "G2", "T", "N"})
    EXPECT_TRUE(bench.answeredOk(callback)) << callback;
  EXPECT_EQ(toJson(host.answersFor("G2").at(0).at("tag")), "\"seen\"");
  EXPECT_EQ(toJson(host.answersFor("G2").at(0).at("filePath")), "\"out/p.png\"");
  EXPECT_TRUE(host.answersFor("W").empty());
  write.open();
  host.settle();
  EXPECT_TRUE(bench.answeredOk("W"));
  EXPECT_EQ(bench.image(image).imageTag(), std::optional<std::string>("seen"));

  Gate& removal = bench.image(image).remove;
  removal.arm();
  host.call("qafRemoveAllImages", "[]", "Y");
  ASSERT_TRUE(removal.waitInside());
  EXPECT_LT(pageTime([&] {
              host.call("qafGetTotalImages", "[]", "T2");
              host.call("qafGetImageIds", "[]", "N2");
              host.call("qafGetImageProperties", imageArgument(image), "G3");
              host.call("qafRemoveAllImages", "[]", "Y2");
            }),
            kLongBeforeTheGate);
  ASSERT_EQ(host.answersFor("T2").size(), 1u);
  EXPECT_EQ(toJson(host.answersFor("T2").at(0).message), "0");
  ASSERT_EQ(host.answersFor("N2").size(), 1u);
  EXPECT_EQ(toJson(host.answersFor("N2").at(0).message), "[]");
  ASSERT_EQ(host.answersFor("G3").size(), 1u);
  EXPECT_EQ(host.answersFor("G3").at(0).message, host::Value(kImageIdNotValid));
  EXPECT_TRUE(host.answersFor("Y").empty());
  removal.open();
  host.settle();
  EXPECT_TRUE(bench.answeredOk("Y"));
  // The second removal of all found the store as the first left it.
  ASSERT_EQ(host.answersFor("Y2").size(), 1u);
  EXPECT_EQ(host.answersFor("Y2").at(0).message, host::Value("No object found"));
  EXPECT_EQ(bench.whose("out/p.png"), "(none)");
}

// A host that asks for an image's properties, and changes them, inside the delivery of that
// image's earlier answer is answered there; and a kit that, inside its read of the image, queues
// a block on the main queue and waits for it lets go once the page's thread runs the main queue,
// which a properties read sent meanwhile does not hold up.
TEST(ImageEnds, NeitherADeliveryNorAKitThatWaitsForTheMainQueueDeadlocks) {
  OutputBench bench;
  TestHost& host = bench.host();
  const std::string image = bench.store("I", testPicture(5, 3));
  bench.writeImage(image, "out/p.png", "P");
  host.settle();
  ASSERT_TRUE(bench.answeredOk("P"));
  host.delegate().onDelivery("R", [&] {
    host.call("qafGetImageProperties", imageArgument(image), "inside");
    host.call("qafSetImageProperties", tagArguments(image, "inside"), "inside change");
  });
  bench.onImage("qafImageReadFromFile", image, "R");
  ASSERT_TRUE(host.delegate().waitFor("R", 1));
  ASSERT_TRUE(host.delegate().waitFor("inside", 1));
  EXPECT_TRUE(bench.answeredOk("inside"));
  EXPECT_TRUE(bench.answeredOk("inside change"));
  host.settle();

  // The kit's read waits for a block of the main queue, which the page's thread runs.
  Gate& read = bench.image(image).read;
  read.arm();
  bench.onImage("qafImageReadFromFile", image, "R2");
  ASSERT_TRUE(read.waitInside());
  std::promise<void> ran;
  std::future<void> kitSaw = ran.get_future();
  std::thread kit([&] {
    host.platform().mainQueue().async([&] { ran.set_value(); });
    EXPECT_EQ(kitSaw.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "the main queue never ran the kit's block";
    read.open();
  });
  EXPECT_LT(pageTime([&] {
              host.call("qafGetImageProperties", imageArgument(image), "G");
              host.call("qafSetImageProperties", tagArguments(image, "later"), "S");
            }),
            kLongBeforeTheGate);
  // The page's thread runs its main queue, as the app's does between actions.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (kitSaw.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < giveUp)
    host.platform().main().pump();
  kit.join();
  host.settle();
  EXPECT_TRUE(bench.answeredOk("G"));
  EXPECT_TRUE(bench.answeredOk("S"));
  EXPECT_TRUE(bench.answeredOk("R2"));
  EXPECT_EQ(bench.image(image).imageTag(), std::optional<std::string>("later"));
}

}  // namespace
}  // namespace webshell::testing
