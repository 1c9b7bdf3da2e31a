// Changes of the processed output's settings while a run is under way: each is made and answered
// at once, and every file that the settings name from a run's start to its end is one the run
// holds, so that the file's other writers that ask after the change wait for the run. The kit here
// reads its settings only as the test ends a run; every order is forced by the test, never by a
// time.
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "answer_steps.h"
#include "deadlines.h"
#include "folder_contents.h"
#include "path_probes.h"
#include "taken_starts.h"
#include "test_host.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/bridge/engines/engines.h"
#include "webshellplugin/bridge/image_store/image_array.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/kit/enums.h"
#include "webshellplugin/kit/image_processor.h"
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
constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";

// The run's output and the image write's, told apart by their sizes.
constexpr int kOutputWidth = 7, kOutputHeight = 2;
constexpr int kWrittenWidth = 5, kWrittenHeight = 3;

// Accepts every start, unless the test chose another answer, and takes its output's settings
// only as the test ends the run, as a kit that reads them once it has processed the picture: a
// success then writes the output at the file they name, when they name one. The results come
// from a thread of the kit's.
class ReadsItsOutputLate : public TakenStarts {
 public:
  explicit ReadsItsOutputLate(standin::Environment& kit) : TakenStarts(kit), kit_(kit) {}

  // Ends the oldest run with `status`; returns once the result has been delivered.
  void endRun(int status) {
    std::thread kitThread([&] {
      const standin::ThreadRoleScope role(standin::ThreadRole::Kit);
      std::shared_ptr<kit::tvxQAFImage> output;
      if (status == standin::kSuccess) output = writeOutput();
      if (const auto delegate = listener().lock()) delegate->imageOut(status, "", output);
    });
    kitThread.join();
  }
  int specifyProcessedImageFilePath(const std::string& absolutePath) override {
    if (refusesPathWith) return refusesPathWith;
    return ImageProcessor::specifyProcessedImageFilePath(absolutePath);
  }
  // The code with which it refuses a path, keeping the one it has; 0 to take each.
  int refusesPathWith = 0;
  // Runs inside the next start, which then answers `code`.
  void duringNextStart(std::function<void()> hook, int code) {
    std::lock_guard lock(mutex_);
    duringStart_ = std::move(hook);
    nextStartCode_ = code;
  }

 private:
  int start(std::shared_ptr<kit::tvxQAFImage>, Configuration) override {
    std::function<void()> hook;
    int code = standin::kSuccess;
    {
      std::lock_guard lock(mutex_);
      hook = std::exchange(duringStart_, {});
      code = std::exchange(nextStartCode_, standin::kSuccess);
    }
    if (hook) hook();
    return code;
  }
  std::shared_ptr<kit::tvxQAFImage> writeOutput() {
    std::shared_ptr<standin::Image> output =
        kit_.makeImage(testPicture(kOutputWidth, kOutputHeight));
    const int representation = processedImageRepresentation();
    const std::optional<std::string> path = getProcesedImageFilePath();
    if (path && (representation == kit::IMAGE_REP_FILE || representation == kit::IMAGE_REP_BOTH)) {
      output->setImageMimeType(kit::MIMETYPE_PNG);
      EXPECT_EQ(output->specifyFilePath(*path), standin::kSuccess);
      EXPECT_EQ(output->imageWriteToFile(), standin::kSuccess);
    }
    return output;
  }

  standin::Environment& kit_;
  std::mutex mutex_;
  std::function<void()> duringStart_;
  int nextStartCode_ = standin::kSuccess;
};

class LateReadingKit : public standin::Environment {
 public:
  kit::tvxQAGImageProcessor& imageProcessorInstance() override { return processor; }
  ReadsItsOutputLate processor{*this};
};

// A host over the late-reading kit, whose Documents lies outside it when the test gives one, so
// that the test sees what the host's services leave there as they go.
struct LateHost {
  explicit LateHost(const std::optional<std::string>& documents = std::nullopt)
      : owned(std::make_unique<LateReadingKit>()),
        processor(owned->processor),
        host(std::make_unique<TestHost>(std::move(owned))) {
    if (documents) {
      host->kit().platform().paths().setRoots(
          {*documents, host->bundle(), host->resources(), host->privateVar(), host->temporary()});
    }
    folder = documents.value_or(host->documents()) + "/out";
    for (const char* name : {"a", "b", "c"}) writeFile(path(name), std::string("old ") + name);
    useRepresentation("IMAGE_REP_FILE");
    input = "[\"" + host->storePicture(testPicture(6, 4)) + "\"]";
  }

  std::string path(const std::string& name) const { return folder + "/" + name + ".png"; }
  void name(const std::string& file) {
    answeredAtOnce("qagSpecifyProcessedImageFilePath", "[\"out/" + file + ".png\"]", file);
  }
  void useRepresentation(const std::string& representation) {
    answeredAtOnce("qagImageProcessorSetOptions",
                   R"([{"ProcessedImage": {"representation": ")" + representation +
                       R"("}, "BasicSettingsProfile": {}}])",
                   representation);
  }
  // A change answered success on this thread before the call returns: it waits for no writer.
  void answeredAtOnce(const char* action, const std::string& arguments, const std::string& what) {
    const std::size_t before = host->answersFor(action).size();
    host->call(action, arguments, action);
    ASSERT_EQ(host->answersFor(action).size(), before + 1) << what;
    EXPECT_TRUE(host->answersFor(action).back().ok()) << what;
  }
  void start(const std::string& callback) {
    EXPECT_TRUE(host->answer("qagProcessImage", input, callback).ok()) << callback;
  }
  void writeImage(const std::string& file, const std::string& callback) {
    const std::string imageID = host->storePicture(testPicture(kWrittenWidth, kWrittenHeight));
    host->call("qafImageWriteToFile",
               R"([{"imageID": ")" + imageID + R"(", "filePath": "out/)" + file + R"(.png"}])",
               callback);
  }
  // The file's text, or the size of the picture it holds.
  std::string whatLiesAt(const std::string& name) const {
    const std::optional<std::vector<std::uint8_t>> bytes = platform::readWholeFile(path(name));
    if (!bytes) return "(none)";
    const std::optional<platform::PlatformImage> picture =
        host->platform().codec().decode(bytes->data(), bytes->size());
    if (!picture) return std::string(bytes->begin(), bytes->end());
    return "picture " + std::to_string(picture->width()) + "x" + std::to_string(picture->height());
  }

  std::unique_ptr<LateReadingKit> owned;
  ReadsItsOutputLate& processor;
  std::unique_ptr<TestHost> host;
  std::string folder, input;
};

const std::string kOutput =
    "picture " + std::to_string(kOutputWidth) + "x" + std::to_string(kOutputHeight);
const std::string kWritten =
    "picture " + std::to_string(kWrittenWidth) + "x" + std::to_string(kWrittenHeight);

// A run started into a.png, whose kit reads its settings only at its end, while the page names
// b.png, writes a picture there, and names c.png. Each file keeps the page's bytes as the run takes
// its place in the run, the image write waits until the run has ended, and then every file holds
// what the run's end leaves it: the old bytes, or the run's output where the kit wrote it, and
// b.png the write's picture.
TEST(OutputChanges, EveryFileNamedDuringARunIsHeldUntilItEnds) {
  struct Row {
    const char* what;
    int status;
    bool startsAsBitmap;  // the run starts into no file, and takes a.png with a file form
    bool bitmapAtTheEnd;  // the form changed to a bitmap after c.png was named
    std::string expectedC;
    bool cancelled = false;  // the page cancels the run, which the kit ends as cancelled
  };
  const Row rows[] = {
      {"a success", standin::kSuccess, false, false, kOutput},
      {"a failure", standin::kFileWriteFailed, false, false, "old c"},
      {"a cancel", standin::kProcessingCancelled, false, false, "old c", true},
      {"a success after the form became a bitmap", standin::kSuccess, false, true, "old c"},
      {"a success of a run started into a bitmap", standin::kSuccess, true, false, kOutput},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LateHost late;
    TestHost& host = *late.host;
    ASSERT_TRUE(host.answer("qagImageProcessorAddImageOutEventListener", "[]", "L").ok());
    late.name("a");
    if (row.startsAsBitmap) late.useRepresentation("IMAGE_REP_BITMAP");
    late.start("run");
    EXPECT_EQ(late.whatLiesAt("a"), "old a");
    if (row.startsAsBitmap) late.useRepresentation("IMAGE_REP_FILE");
    EXPECT_EQ(late.whatLiesAt("a"), "old a");

    late.name("b");
    EXPECT_EQ(late.whatLiesAt("b"), "old b");
    late.writeImage("b", "write");
    host.settle();
    EXPECT_TRUE(host.answersFor("write").empty());
    late.name("c");
    EXPECT_EQ(late.whatLiesAt("c"), "old c");
    if (row.bitmapAtTheEnd) late.useRepresentation("IMAGE_REP_BITMAP");
    if (row.cancelled) host.call("qagCancelImageProcess", "[]", "cancel");
    host.settle();
    EXPECT_TRUE(host.answersFor("write").empty());
    EXPECT_TRUE(host.answersFor("cancel").empty());

    late.processor.endRun(row.status);
    host.settle();
    ASSERT_EQ(host.answersFor("L").size(), 2u);
    EXPECT_EQ(host.answersFor("L").at(1).ok(), row.status == standin::kSuccess);
    ASSERT_EQ(host.answersFor("write").size(), 1u);
    EXPECT_TRUE(host.answersFor("write").at(0).ok());
    EXPECT_EQ(late.whatLiesAt("a"), "old a");
    EXPECT_EQ(late.whatLiesAt("b"), kWritten);
    EXPECT_EQ(late.whatLiesAt("c"), row.expectedC);
    EXPECT_EQ(namesIn(late.folder), (std::set<std::string>{"a.png", "b.png", "c.png"}));
    for (const char* name : {"a", "b", "c"}) EXPECT_FALSE(pathHeld(late.path(name))) << name;
  }
}

// A run started into a.png while the output is a bitmap, an image write into a.png, and then the
// form changed to a file: the change places the run in a.png again, behind the write, and hands the
// kit a fresh name, where it writes the output. A success then ends a.png with the run's output; a
// failure leaves the write's picture.
TEST(OutputChanges, AChangeToAFileFormPlacesTheRunBehindAWriteSentBeforeIt) {
  for (const int status : {standin::kSuccess, standin::kFileWriteFailed}) {
    SCOPED_TRACE(status == standin::kSuccess ? "a success" : "a failure");
    LateHost late;
    TestHost& host = *late.host;
    ASSERT_TRUE(host.answer("qagImageProcessorAddImageOutEventListener", "[]", "L").ok());
    late.name("a");
    late.useRepresentation("IMAGE_REP_BITMAP");
    late.start("run");
    late.writeImage("a", "write");
    late.useRepresentation("IMAGE_REP_FILE");
    host.settle();
    EXPECT_TRUE(host.answersFor("write").empty());
    EXPECT_EQ(late.whatLiesAt("a"), "old a");

    late.processor.endRun(status);
    host.settle();
    ASSERT_EQ(host.answersFor("write").size(), 1u);
    EXPECT_TRUE(host.answersFor("write").at(0).ok());
    ASSERT_EQ(host.answersFor("L").size(), 2u);
    EXPECT_EQ(host.answersFor("L").at(1).ok(), status == standin::kSuccess);
    EXPECT_EQ(late.whatLiesAt("a"), status == standin::kSuccess ? kOutput : kWritten);
    EXPECT_EQ(namesIn(late.folder), (std::set<std::string>{"a.png", "b.png", "c.png"}));
    EXPECT_TRUE(namesIn(host.writersFolder()).empty());
  }
}

// A file named while another writer holds it is the run's in its turn, behind that writer and
// ahead of an image write asked after the change. A run that has ended before its turn comes
// lets the hold go as it comes; one still under way keeps the file to its end, and the page's
// bytes stay there meanwhile.
TEST(OutputChanges, ARunTakesItsTurnInAFileThatAnotherWriterHolds) {
  for (const bool endsBeforeItsTurn : {true, false}) {
    for (const int status : {standin::kSuccess, standin::kFileWriteFailed}) {
      SCOPED_TRACE(std::string(endsBeforeItsTurn ? "ending before its turn" : "ending after it") +
                   (status == standin::kSuccess ? ", a success" : ", a failure"));
      LateHost late;
      TestHost& host = *late.host;
      platform::PathHold other = holdOf(late.path("b"));
      writeFile(late.path("b"), "other b");
      late.name("a");
      late.start("run");
      late.name("b");
      EXPECT_EQ(platform::writersWaitingFor(late.path("b")), 1u);
      late.writeImage("b", "write");
      host.settle();
      EXPECT_EQ(platform::writersWaitingFor(late.path("b")), 2u);

      if (endsBeforeItsTurn) {
        // Named b.png still: a kit that writes there before the run's turn writes over the other
        // writer's file, which no hold can keep; this one fails or writes its bitmap alone.
        late.useRepresentation("IMAGE_REP_BITMAP");
        late.processor.endRun(status);
        other.release();
      } else {
        other.release();
        host.settle();
        EXPECT_EQ(late.whatLiesAt("b"), "other b");
        EXPECT_TRUE(host.answersFor("write").empty());
        late.processor.endRun(status);
      }
      host.settle();
      ASSERT_EQ(host.answersFor("write").size(), 1u);
      EXPECT_TRUE(host.answersFor("write").at(0).ok());
      EXPECT_EQ(late.whatLiesAt("a"), "old a");
      EXPECT_EQ(late.whatLiesAt("b"), kWritten);
      EXPECT_EQ(namesIn(late.folder), (std::set<std::string>{"a.png", "b.png", "c.png"}));
      EXPECT_FALSE(pathHeld(late.path("a")));
      EXPECT_FALSE(pathHeld(late.path("b")));
    }
  }
}

// Two runs under way, the second started into b.png once the first had taken a place there, when
// the page names c.png: each takes a place of its own in it. When the services go, with c.png still
// held by another writer or taken by the runs, every file comes back and every path comes free, the
// turn that still waits going with them. The page's bytes stay in every file throughout.
TEST(OutputChanges, TheFilesOfRunsUnderWayComeBackAndFreeWhenTheServicesGo) {
  for (const bool cHeldByAnother : {true, false}) {
    SCOPED_TRACE(cHeldByAnother ? "c.png held by another writer" : "c.png taken by the runs");
    test_support::TempFolder outside;
    const std::string documents = outside.path() + "/Documents";
    fs::create_directory(documents);
    auto late = std::make_unique<LateHost>(documents);
    const std::string folder = late->folder;
    const auto pathOf = [&](const char* name) { return folder + "/" + name + ".png"; };
    platform::PathHold other;
    if (cHeldByAnother) other = holdOf(pathOf("c"));
    late->name("a");
    late->start("first");
    late->name("b");
    late->start("second");
    late->name("c");
    EXPECT_EQ(platform::writersWaitingFor(pathOf("c")), cHeldByAnother ? 2u : 1u);
    for (const char* name : {"a", "b", "c"})
      EXPECT_EQ(contentOf(pathOf(name)), std::string("old ") + name) << name;

    late.reset();
    EXPECT_EQ(platform::writersWaitingFor(pathOf("c")), 0u);
    other.release();
    for (const char* name : {"a", "b", "c"}) {
      EXPECT_EQ(contentOf(pathOf(name)), std::string("old ") + name);
      EXPECT_FALSE(pathHeld(pathOf(name))) << name;
    }
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"a.png", "b.png", "c.png"}));
  }
}

// A change of the output's file and one of its options, sent from the page's thread while a start
// is inside the kit, are each answered at once, the kit then holding the change's name: neither
// waits for the start's call. The kit then refuses the start, which leaves every file as it was;
// an image write asked after the changes is served at once.
TEST(OutputChanges, AChangeSentWhileAStartIsInsideTheKitIsAnsweredAtOnce) {
  LateHost late;
  TestHost& host = *late.host;
  late.name("a");
  std::promise<void> inside, changed;
  std::optional<std::string> seen;
  late.processor.duringNextStart(
      [&, answered = changed.get_future().share()] {
        inside.set_value();
        EXPECT_EQ(answered.wait_for(kGiveUp), std::future_status::ready);
        seen = late.processor.getProcesedImageFilePath();
      },
      kit::kImageProcessorBusyCode);
  host.call("qagProcessImage", late.input, "run");
  ASSERT_EQ(inside.get_future().wait_for(kGiveUp), std::future_status::ready);
  endsOrFails(
      [&] {
        late.name("b");
        late.useRepresentation("IMAGE_REP_BOTH");
      },
      "a change of the output waited for the start inside the kit");
  EXPECT_TRUE(host.answersFor("run").empty());
  changed.set_value();
  ASSERT_TRUE(host.delegate().waitFor("run", 1));
  host.settle();
  EXPECT_FALSE(host.answersFor("run").at(0).ok());
  ASSERT_TRUE(seen);
  EXPECT_EQ(std::filesystem::path(*seen).extension(), ".png");
  EXPECT_EQ(seen->rfind(host.writersFolder() + "/", 0), 0u);
  EXPECT_EQ(late.processor.getProcesedImageFilePath(), seen);
  late.writeImage("b", "write");
  host.settle();
  ASSERT_EQ(host.answersFor("write").size(), 1u);
  EXPECT_TRUE(host.answersFor("write").at(0).ok());
  EXPECT_EQ(late.whatLiesAt("a"), "old a");
  EXPECT_EQ(late.whatLiesAt("b"), kWritten);
  EXPECT_EQ(namesIn(late.folder), (std::set<std::string>{"a.png", "b.png", "c.png"}));
}

// The page writes a picture to b.png, starts a run into a.png and names b.png, which the run then
// holds. A read and a delete of that picture during the run act on it at once at b.png, where it
// stays the page's until the run's output is moved in, and both succeed, as an export of its
// bytes does; the image keeps its path through the read. The deleted picture stays deleted
// whatever the run's end: b.png then holds the output that the run answered success, or nothing.
TEST(OutputChanges, TheNamedFilesOwnPictureIsReadAndDeletedWhereItLiesDuringARun) {
  struct Row {
    const char* what;
    int status;
    bool writesAtTheEnd;  // the output's form is still a file as the run ends
    std::string expectedB;
    bool removed =
        false;  // the page removes the image, which deletes its file, in place of a delete
  };
  const Row rows[] = {
      {"a success", standin::kSuccess, true, kOutput},
      {"a failure after the image's removal", standin::kFileWriteFailed, true, "(none)", true},
      {"a failure", standin::kFileWriteFailed, true, "(none)"},
      {"a success that writes nothing", standin::kSuccess, false, "(none)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    LateHost late;
    TestHost& host = *late.host;
    ASSERT_TRUE(fs::remove(late.path("b")));
    const std::string picture = host.storePicture(testPicture(kWrittenWidth, kWrittenHeight));
    ASSERT_TRUE(host.answer("qafImageWriteToFile",
                            R"([{"imageID": ")" + picture + R"(", "filePath": "out/b.png"}])")
                    .ok());
    late.name("a");
    late.start("run");
    late.name("b");
    ASSERT_EQ(late.whatLiesAt("b"), kWritten);

    const std::string id = "[\"" + picture + "\"]";
    ASSERT_TRUE(host.answer("qafClearimageBitMap", id).ok());
    EXPECT_TRUE(host.answer("qafImageReadFromFile", id).ok());
    const auto image = host.services().imageArray().getImageObjectWithID(picture);
    ASSERT_TRUE(image->getImageBitmap());
    EXPECT_EQ(image->getImageBitmap()->width(), kWrittenWidth);
    EXPECT_EQ(host.answer("qafGetImageProperties", id).at("filePath"), host::Value("out/b.png"));
    const Answer blob = host.answer("qafGetImageAsBlob", id);
    ASSERT_TRUE(blob.message.asBytes());
    const std::optional<platform::PlatformImage> exported = host.platform().codec().decode(
        blob.message.asBytes()->data(), blob.message.asBytes()->size());
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->width(), kWrittenWidth);
    EXPECT_TRUE(host.answer(row.removed ? "qafRemoveImages" : "qafDeleteFileFromDisk",
                            row.removed ? "[" + id + "]" : id)
                    .ok());
    EXPECT_EQ(late.whatLiesAt("b"), "(none)");

    if (!row.writesAtTheEnd) late.useRepresentation("IMAGE_REP_BITMAP");
    late.processor.endRun(row.status);
    host.settle();
    EXPECT_EQ(late.whatLiesAt("a"), "old a");
    EXPECT_EQ(late.whatLiesAt("b"), row.expectedB);
    std::set<std::string> names{"a.png", "c.png"};
    if (row.expectedB != "(none)") names.insert("b.png");
    EXPECT_EQ(namesIn(late.folder), names);
    for (const char* name : {"a", "b"}) EXPECT_FALSE(pathHeld(late.path(name))) << name;
  }
}

// The kit writes at names in the plugin's private folder, outside Documents: none appears beside
// the page's files, and no output path leads there, nor through a file: such a path is refused as
// the parameters are, and the page's path stays the output's.
TEST(OutputChanges, NoOutputPathLeadsIntoThePrivateFolder) {
  LateHost late;
  TestHost& host = *late.host;
  late.name("a");
  late.start("run");
  late.name("b");
  EXPECT_EQ(namesIn(late.folder), (std::set<std::string>{"a.png", "b.png", "c.png"}));
  const std::string privateFolder = host.writersFolder();
  ASSERT_TRUE(fs::is_directory(privateFolder));
  fs::create_directory_symlink(privateFolder, late.folder + "/inside");
  for (const std::string path :
       {"../tmp/plugin-writers/x.png", "out/inside/x.png", "out/b.png/x.png"}) {
    const Answer refused = host.answer("qagSpecifyProcessedImageFilePath", "[\"" + path + "\"]");
    EXPECT_FALSE(refused.ok()) << path;
    EXPECT_EQ(refused.message, host::Value(kParametersIncorrect)) << path;
    EXPECT_EQ(host.answer("qagGetProcessedImageFilePath").message, host::Value("out/b.png"))
        << path;
  }

  late.processor.endRun(standin::kSuccess);
  host.settle();
  EXPECT_EQ(late.whatLiesAt("a"), "old a");
  EXPECT_EQ(late.whatLiesAt("b"), kOutput);
  EXPECT_EQ(late.whatLiesAt("c"), "old c");
  EXPECT_EQ(namesIn(late.folder), (std::set<std::string>{"a.png", "b.png", "c.png", "inside"}));
  EXPECT_TRUE(namesIn(privateFolder).empty());
}

// The kit's shared processor outlives the services: a private name that earlier services gave it
// is no page's path, so new services take none from it, and a run then writes no page's file.
TEST(OutputChanges, ThePrivateNameOfEarlierServicesIsNoPagesPath) {
  test_support::TempFolder place;
  const std::string documents = place.path() + "/Documents", temporary = place.path() + "/tmp";
  fs::create_directories(documents);
  fs::create_directories(temporary + "/plugin-writers");
  auto kit = std::make_unique<standin::Environment>();
  kit->platform().paths().setRoots(
      {documents, place.path(), place.path(), place.path(), temporary});
  const std::string earlier = temporary + "/plugin-writers/wEarlier.png";
  ASSERT_EQ(kit->imageProcessorInstance().specifyProcessedImageFilePath(earlier),
            standin::kSuccess);
  {
    TestHost host(std::move(kit));
    EXPECT_TRUE(host.answer("qagGetProcessedImageFilePath").message.isNull());
  }
  EXPECT_TRUE(namesIn(temporary + "/plugin-writers").empty());
  EXPECT_TRUE(namesIn(documents).empty());
}

// The change of the path is the kit's at once, as a private name of its own, also while a run is
// under way, and the page hears the kit's own code for it: a path that the kit refuses is answered
// with its code's failure, and the kit and the page keep the names they had.
TEST(OutputChanges, APathChangeReachesTheKitAtOnceAndIsAnsweredWithItsCode) {
  LateHost late;
  TestHost& host = *late.host;
  late.name("a");
  late.start("run");
  late.name("b");
  const std::optional<std::string> kitsName = late.processor.getProcesedImageFilePath();
  ASSERT_TRUE(kitsName);
  EXPECT_EQ(kitsName->rfind(host.writersFolder() + "/", 0), 0u);
  EXPECT_EQ(host.answer("qagGetProcessedImageFilePath").message, host::Value("out/b.png"));

  late.processor.refusesPathWith = standin::kInvalidParameter;
  const Answer refused = host.answer("qagSpecifyProcessedImageFilePath", R"(["out/c.png"])");
  EXPECT_FALSE(refused.ok());
  EXPECT_EQ(refused.at("ErrorMsg"),
            host::Value(host.kit().errors().findErrMsg(standin::kInvalidParameter)));
  EXPECT_EQ(late.processor.getProcesedImageFilePath(), kitsName);
  EXPECT_EQ(host.answer("qagGetProcessedImageFilePath").message, host::Value("out/b.png"));
  EXPECT_FALSE(pathHeld(late.path("c")));
  late.processor.endRun(standin::kFileWriteFailed);
  host.settle();
  for (const char* name : {"a", "b", "c"})
    EXPECT_EQ(late.whatLiesAt(name), std::string("old ") + name);
}

}  // namespace
}  // namespace webshell::testing
