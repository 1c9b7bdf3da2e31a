// An image's own actions while a write of it waits for its file: reads of its picture and its
// properties, changes of them, its removal and the removal of all images keep the order the page
// sent them in and wait for no file; the write still lands in its turn. A property change waits
// on the page's thread for the image's actions ahead of it, and a read sent after it sees it;
// every action of the store sent after a removal of all images is answered after it; a write's
// failures come in the order of its checks.
#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "output_bench.h"
#include "page_threads.h"
#include "test_host.h"
#include "webshellplugin/platform/base64.h"
#include "webshellplugin/standin/error_codes.h"

namespace webshell::testing {
namespace {

constexpr const char* kImageIdNotValid = "The image id you have sent is not valid.";

std::string imageArgument(const std::string& imageID) { return "[\"" + imageID + "\"]"; }

// The picture's size as the answer holds it, blob bytes or base64 text, or "(none)".
std::string pictureSize(TestHost& host, const Answer& answer) {
  std::optional<platform::PlatformImage> picture;
  if (const host::Bytes* bytes = answer.message.asBytes()) {
    picture = host.platform().codec().decode(bytes->data(), bytes->size());
  } else if (const std::string* text = answer.message.asString()) {
    if (const auto bytes = platform::base64Decode(*text))
      picture = host.platform().codec().decode(bytes->data(), bytes->size());
  }
  return picture ? std::to_string(picture->width()) + "x" + std::to_string(picture->height())
                 : "(none)";
}

std::string message(const Answer& answer) { return toJson(answer.message); }

// A run that the kit has not answered holds out/q.png, and I's write into it waits there. I's
// reads, its property change and the read after it, another image's read and a removal of all
// images, and what is sent after that, are each answered without waiting for the file: the
// properties, the count and the reads of them at once on the page's thread, as the actions sent
// before them leave the store, the rest in the order sent. Once the run has ended the write lands
// in q.png and is answered; the removal sent after it then leaves q.png deleted, as the write and
// the removal run one at a time would.
TEST(ImageOrders, AnImagesOwnActionsWaitForNoFileWhileItsWriteDoes) {
  OutputBench bench;
  TestHost& host = bench.host();
  bench.lay("out/q.png", "old", testPicture(3, 3));
  bench.nameOutput("out/q.png");
  const std::size_t run = bench.plan({.name = "A", .write = Write::AtStart});
  bench.start("A");
  host.settle();
  ASSERT_TRUE(bench.answeredOk("A"));
  const std::string image = bench.store("I", testPicture(5, 3));
  const std::string other = bench.store("J", testPicture(4, 6));
  bench.writeImage(image, "out/q.png", "W");
  host.settle(false);
  ASSERT_TRUE(host.answersFor("W").empty());

  bench.onImage("qafGetImageAsBlob", image, "B");
  bench.onImage("qafGetImageToBase64", image, "E");
  host.call("qafSetImageProperties", R"([{"imageID": ")" + image + R"(", "tag": "seen"}])", "S");
  host.call("qafGetImageProperties", imageArgument(image), "G");
  bench.onImage("qafGetImageAsBlob", other, "BJ");
  host.call("qafRemoveAllImages", "[]", "Y");
  host.call("qafGetImageProperties", imageArgument(other), "GJ");
  host.call("qafGetTotalImages", "[]", "T");
  for (const char* atOnce : {"S", "G", "GJ", "T"}) {
    ASSERT_EQ(host.answersFor(atOnce).size(), 1u) << atOnce;
    EXPECT_EQ(host.answersFor(atOnce).at(0).origin, Origin::AtOnce) << atOnce;
  }
  host.settle(false);

  EXPECT_EQ(bench.heard({"B", "E", "Y"}), (std::vector<std::string>{"B", "E", "Y"}));
  EXPECT_EQ(bench.heard({"BJ", "Y"}), (std::vector<std::string>{"BJ", "Y"}));
  ASSERT_EQ(host.answersFor("B").size(), 1u);
  EXPECT_EQ(pictureSize(host, host.answersFor("B").at(0)), "5x3");
  ASSERT_EQ(host.answersFor("E").size(), 1u);
  EXPECT_EQ(pictureSize(host, host.answersFor("E").at(0)), "5x3");
  EXPECT_TRUE(bench.answeredOk("S"));
  ASSERT_TRUE(bench.answeredOk("G"));
  const Answer properties = host.answersFor("G").at(0);
  EXPECT_EQ(toJson(properties.at("tag")), "\"seen\"");
  EXPECT_EQ(toJson(properties.at("filePath")), "\"out/q.png\"") << "the path its write gave it";
  ASSERT_EQ(host.answersFor("BJ").size(), 1u);
  EXPECT_EQ(pictureSize(host, host.answersFor("BJ").at(0)), "4x6");
  EXPECT_TRUE(bench.answeredOk("Y"));
  EXPECT_EQ(message(host.answersFor("GJ").at(0)), toJson(host::Value(kImageIdNotValid)));
  EXPECT_EQ(toJson(host.answersFor("T").at(0).message), "0");
  EXPECT_TRUE(host.answersFor("W").empty());
  EXPECT_EQ(bench.whose("out/q.png"), "old");

  bench.processor().end(run, standin::kSuccess);
  host.settle();
  EXPECT_TRUE(bench.answeredOk("W"));
  EXPECT_EQ(bench.heard({"L", "Y", "W"}), (std::vector<std::string>{"L", "Y", "L", "W"}));
  EXPECT_EQ(bench.whose("out/q.png"), "(none)");
  EXPECT_FALSE(host.answer("qafGetImageProperties", imageArgument(image), "gone").ok());
  bench.expectTidy("once the write has landed");
}

// A property change sent while the kit reads the image's file is answered at once on the page's
// thread, and the properties read sent after it sees it; the kit's image takes it once the read
// is done.
TEST(ImageOrders, APropertyChangeIsAnsweredOnThePagesThreadAndSeenByTheReadAfterIt) {
  OutputBench bench;
  TestHost& host = bench.host();
  const std::string image = bench.store("I", testPicture(5, 3));
  bench.writeImage(image, "out/p.png", "P");
  host.settle();
  ASSERT_TRUE(bench.answeredOk("P"));
  Gate& read = bench.image(image).read;
  read.arm();
  bench.onImage("qafImageReadFromFile", image, "R");
  ASSERT_TRUE(read.waitInside());
  {
    PageThread page([&] {
      host.call("qafSetImageProperties",
                R"([{"imageID": ")" + image + R"(", "tag": "new", "dpi": 300}])", "S");
      host.call("qafGetImageProperties", imageArgument(image), "G");
    });
  }
  ASSERT_TRUE(bench.answeredOk("S")) << "the page's thread waited for the kit";
  ASSERT_TRUE(bench.answeredOk("G"));
  EXPECT_TRUE(host.answersFor("R").empty());
  EXPECT_EQ(bench.image(image).imageTag(), std::nullopt) << "the kit's read was not yet done";
  read.open();
  host.settle();
  EXPECT_EQ(bench.heard({"R", "S", "G"}), (std::vector<std::string>{"S", "G", "R"}));
  EXPECT_EQ(host.answersFor("S").at(0).origin, Origin::AtOnce);
  for (const Answer& properties :
       {host.answersFor("G").at(0), host.answer("qafGetImageProperties", imageArgument(image))}) {
    EXPECT_EQ(toJson(properties.at("tag")), "\"new\"");
    EXPECT_EQ(toJson(properties.at("dpi")), "300.0");
    EXPECT_EQ(toJson(properties.at("filePath")), "\"out/p.png\"");
  }
  EXPECT_EQ(bench.image(image).imageTag(), std::optional<std::string>("new"));
  EXPECT_EQ(bench.image(image).imageDPI(), 300);
  EXPECT_EQ(bench.whose("out/p.png"), "I");
}

// A read of an image's picture sent after its removal is served after it, in the image's order,
// and finds no image: not the picture that the removal is taking.
TEST(ImageOrders, AReadOfThePictureComesAfterTheRemovalSentBeforeIt) {
  for (const char* action : {"qafGetImageAsBlob", "qafGetImageToBase64"}) {
    SCOPED_TRACE(action);
    OutputBench bench;
    TestHost& host = bench.host();
    const std::string image = bench.store("I", testPicture(5, 3));
    bench.writeImage(image, "out/p.png", "P");
    host.settle();
    ASSERT_TRUE(bench.answeredOk("P"));
    Gate& removal = bench.image(image).remove;
    removal.arm();
    host.call("qafRemoveImages", "[" + imageArgument(image) + "]", "X");
    ASSERT_TRUE(removal.waitInside());
    bench.onImage(action, image, "B");
    EXPECT_FALSE(answeredWithin(host, "B", std::chrono::milliseconds(300)));
    removal.open();
    host.settle();
    EXPECT_EQ(bench.heard({"X", "B"}), (std::vector<std::string>{"X", "B"}));
    ASSERT_EQ(host.answersFor("B").size(), 1u);
    EXPECT_EQ(message(host.answersFor("B").at(0)), toJson(host::Value(kImageIdNotValid)));
    EXPECT_EQ(bench.whose("out/p.png"), "(none)");
  }
}

// A removal of all images that waits behind a read of one of them holds back every action of the
// store sent after it: an import, and a read of an image stored after it was sent, which it
// leaves stored.
TEST(ImageOrders, TheActionsSentAfterARemovalOfAllImagesAreAnsweredAfterIt) {
  OutputBench bench;
  TestHost& host = bench.host();
  const std::string image = bench.store("I", testPicture(5, 3));
  const std::string kept = bench.store("K", testPicture(4, 6));
  Gate& read = bench.image(image).read;
  read.arm();
  bench.onImage("qafImageReadFromFile", image, "R");
  ASSERT_TRUE(read.waitInside());
  host.call("qafRemoveAllImages", "[]", "Y");
  const std::string later = bench.store("M", testPicture(6, 2));
  bench.onImage("qafGetImageAsBlob", later, "BM");
  host.call("qafGetImageFromBase64", "[\"" + pngBase64(testPicture(2, 7)) + "\"]", "N");
  EXPECT_FALSE(answeredWithin(host, "BM", std::chrono::milliseconds(300)));
  read.open();
  host.settle();
  // The read of I comes before the removal that takes I's order, and each action sent after the
  // removal after it; the blob of M and the import are of two images, and keep no order between
  // them.
  const std::vector<std::string> heard = bench.heard({"R", "Y", "BM", "N"});
  ASSERT_EQ(heard.size(), 4u);
  EXPECT_EQ(std::vector(heard.begin(), heard.begin() + 2), (std::vector<std::string>{"R", "Y"}));
  EXPECT_TRUE(bench.answeredOk("Y"));
  ASSERT_EQ(host.answersFor("BM").size(), 1u);
  EXPECT_EQ(pictureSize(host, host.answersFor("BM").at(0)), "6x2");
  ASSERT_TRUE(bench.answeredOk("N"));
  EXPECT_FALSE(host.answer("qafGetImageProperties", imageArgument(kept), "gone").ok());
  EXPECT_TRUE(host.answer("qafGetImageProperties", imageArgument(later), "stays").ok());
  // A second removal of all finds only what was stored after the first.
  EXPECT_TRUE(host.answer("qafRemoveAllImages", "[]", "Y2").ok());
  EXPECT_EQ(message(host.answer("qafRemoveAllImages", "[]", "Y3")),
            toJson(host::Value("No object found")));
}

// A write's checks come in their order: an image already in a file is told so before its path is
// judged, also where the path names a folder; an image with no file is told of the folder.
TEST(ImageOrders, AWriteOfAnImageInAFileIsToldSoBeforeItsPathIsJudged) {
  OutputBench bench;
  TestHost& host = bench.host();
  bench.makeFolder("out/d.png");
  const std::string inFile = bench.store("I", testPicture(5, 3));
  const std::string noFile = bench.store("J", testPicture(4, 6));
  ASSERT_TRUE(host.answer("qafSetImageProperties",
                          R"([{"imageID": ")" + inFile + R"(", "mimeType": "MIMETYPE_PNG"}])")
                  .ok());
  bench.name("out/p.png");
  bench.writeImage(inFile, "out/p", "P");
  host.settle();
  ASSERT_TRUE(bench.answeredOk("P"));
  bench.writeImage(inFile, "out/d", "again");
  bench.writeImage(noFile, "out/d.png", "first");
  host.settle();
  ASSERT_EQ(host.answersFor("again").size(), 1u);
  EXPECT_EQ(
      message(host.answersFor("again").at(0)),
      toJson(host::Value("Failed to write Image to File - Given Image already in File format.")));
  ASSERT_EQ(host.answersFor("first").size(), 1u);
  EXPECT_EQ(message(host.answersFor("first").at(0)),
            toJson(host::Value("The parameters you have sent are incorrect.")));
  EXPECT_EQ(bench.filePathOf(inFile), "out/p.png");
  EXPECT_EQ(bench.filePathOf(noFile), "(none)");
  EXPECT_EQ(bench.whose("out/p.png"), "I");
}

}  // namespace
}  // namespace webshell::testing
