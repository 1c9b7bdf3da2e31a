// Paths that run through a file which one of its writers has set aside: every writer answers
// them as it does while the file lies in place, and none makes a folder at the file's name, so
// that the file comes back when its writer fails. The file is held through the writers' own
// queue, so that nothing waits on a time.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "drawn_names.h"
#include "file_lookup_steps.h"
#include "folder_contents.h"
#include "taken_starts.h"
#include "test_host.h"
#include "tests/support/system_call_steps.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/kit/app_statistics.h"
#include "webshellplugin/kit/enums.h"
#include "webshellplugin/platform/path_holds.h"
#include "webshellplugin/standin/app_statistics.h"
#include "webshellplugin/standin/error_codes.h"
#include "webshellplugin/standin/projects.h"
#include "webshellplugin/standin/thread_role.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";

std::string argumentsOf(host::Dictionary dictionary) {
  return toJson(host::Value(host::Array{host::Value(std::move(dictionary))}));
}

// The stand-in processor, but accepting each start without running it, once `atStart` has run
// inside it; the run's result comes when the test delivers it, on a kit thread.
class HeldStarts : public TakenStarts {
 public:
  using TakenStarts::TakenStarts;
  void deliver(int code) {
    std::thread kitThread([&] {
      const standin::ThreadRoleScope role(standin::ThreadRole::Kit);
      if (auto delegate = listener().lock()) delegate->imageOut(code, "", nullptr);
    });
    kitThread.join();
  }
  std::function<void()> atStart;

 private:
  int start(std::shared_ptr<kit::tvxQAFImage>, Configuration) override {
    if (atStart) atStart();
    return standin::kSuccess;
  }
};

class KitWithHeldStarts : public standin::Environment {
 public:
  kit::tvxQAGImageProcessor& imageProcessorInstance() override { return processor; }
  HeldStarts processor{*this};
};

// A host whose processor writes into files and holds its runs, with an image-out listener at "L".
struct HostWithHeldStarts {
  HostWithHeldStarts()
      : owned(std::make_unique<KitWithHeldStarts>()),
        processor(owned->processor),
        host(std::move(owned)) {
    EXPECT_TRUE(host.answer("qagImageProcessorAddImageOutEventListener", "[]", "L").ok());
    processor.setProcessedImageRepresentation(kit::IMAGE_REP_FILE);
  }
  Answer writePicture(const std::string& relative, const std::string& callbackId = "W") {
    return host.answer("qafImageWriteToFile",
                       argumentsOf({{"imageID", host::Value(host.storePicture(testPicture(6, 4)))},
                                    {"filePath", host::Value(relative)}}),
                       callbackId);
  }
  // A start of a run into `relative`, which the kit holds until the test delivers its result.
  Answer process(const std::string& relative, const std::string& callbackId) {
    EXPECT_TRUE(host.answer("qagSpecifyProcessedImageFilePath", "[\"" + relative + "\"]").ok());
    return host.answer("qagProcessImage", "[\"" + host.storePicture(testPicture(6, 4)) + "\"]",
                       callbackId);
  }

  std::unique_ptr<KitWithHeldStarts> owned;
  HeldStarts& processor;
  TestHost host;
};

// The names in the folder beside `name`.
std::vector<std::string> namesBeside(const std::string& folder, const std::string& name) {
  std::vector<std::string> beside;
  for (const std::string& entry : namesIn(folder))
    if (entry != name) beside.push_back(entry);
  return beside;
}

// A write of a stored picture, an export and a store change below n.png are refused; a processing
// start whose output lies below it is accepted, and its run fails as the kit cannot write there.
// So with n.png in place, and so while a writer holds it aside; and the writer's failure then
// puts n.png back, since nothing took its name.
TEST(SetAsidePaths, APathThroughASetAsideFileIsAnsweredAsThroughTheFileInPlace) {
  for (const bool setAside : {false, true}) {
    SCOPED_TRACE(setAside ? "n.png set aside by its writer" : "n.png in place");
    TestHost host;
    ASSERT_TRUE(host.answer("qagImageProcessorAddImageOutEventListener", "[]", "L").ok());
    host.kit().processor().setProcessedImageRepresentation(kit::IMAGE_REP_FILE);
    ASSERT_TRUE(host.answer("qagSpecifyProcessedImageFilePath", R"(["n.png/p.png"])").ok());
    const std::string file = host.documents() + "/n.png";
    writeFile(file, "old");
    std::optional<platform::PathHold> writer;
    if (setAside) {
      platform::whenPathFree(file,
                             [&](platform::PathHold hold) { writer.emplace(std::move(hold)); }, {});
      ASSERT_TRUE(writer && writer->held());
      writer->setAside();
      ASSERT_FALSE(fs::exists(fs::symlink_status(file)));
    }

    const std::string picture = host.storePicture(testPicture(6, 4));
    const Answer written = host.answer(
        "qafImageWriteToFile",
        argumentsOf({{"imageID", host::Value(picture)}, {"filePath", host::Value("n.png/z.png")}}));
    EXPECT_EQ(written.message, host::Value(kParametersIncorrect));
    const Answer exported = host.answer(
        "qamAppStatsExport",
        argumentsOf({{"format", host::Value("CSV")}, {"filePath", host::Value("n.png/y.csv")}}));
    EXPECT_EQ(exported.message, host::Value(kParametersIncorrect));
    const Answer changed = host.answer("qamAppStatsSetOptions",
                                       argumentsOf({{"filePath", host::Value("n.png/s.csv")}}));
    EXPECT_EQ(changed.message, host::Value(kParametersIncorrect));
    EXPECT_EQ(host.answer("qamAppStatsGetOptions").message.find("filePath"), nullptr);

    const Answer started = host.answer("qagProcessImage", "[\"" + picture + "\"]");
    EXPECT_TRUE(started.ok());
    const std::vector<Answer> events = host.answersFor("L");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_FALSE(events[1].ok());

    EXPECT_FALSE(fs::is_directory(fs::symlink_status(file)));
    writer.reset();  // the writer fails
    EXPECT_EQ(contentOf(file), "old");
    EXPECT_EQ(namesIn(host.documents()), std::set<std::string>{"n.png"});
  }
}

// Whether the thread waits in the kernel for a lock: its call under way is a futex wait.
bool waitsForALock(pid_t thread) {
  std::ifstream call("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long number = -1;
  std::string address, operation;
  if (!(call >> number >> address >> operation) || number != SYS_futex) return false;
  const long command = std::stol(operation, nullptr, 16) & FUTEX_CMD_MASK;
  return command == FUTEX_WAIT || command == FUTEX_WAIT_BITSET;
}

// A file that a writer sets aside while a maker of folders is stopped at the first folder it
// makes: the file appears at `name` then, and the maker goes on once the writer has set it aside
// or waits for the maker to be done.
struct WriterDuringMaking {
  bool stopped = false;  // whether the kernel stopped the maker
  bool waited = false;   // whether the writer waited for it
  platform::SetAsideFile writer;
};

WriterDuringMaking setAsideDuringMaking(const std::string& name,
                                        const std::function<void()>& makeFolders) {
  static constexpr int kMakings[] = {SYS_mkdir, SYS_mkdirat};
  // Only a fault makes a wait last this long; it then fails the test rather than hanging it.
  constexpr auto kGiveUp = std::chrono::seconds(20);
  WriterDuringMaking made;
  std::atomic<pid_t> writerThread{0};
  std::atomic<bool> setAside{false};
  std::thread writer;
  const std::optional<int> calls = test_support::run_stopping_at_calls(
      kMakings, makeFolders, [&](const test_support::SystemCall&) {
        if (writer.joinable()) return 0;
        writeFile(name, "old");
        writer = std::thread([&] {
          writerThread = static_cast<pid_t>(::syscall(SYS_gettid));
          made.writer = platform::SetAsideFile(name);
          setAside = true;
        });
        const auto start = std::chrono::steady_clock::now();
        bool gaveUp = false;
        while (!setAside && !(writerThread && waitsForALock(writerThread)) && !gaveUp) {
          gaveUp = std::chrono::steady_clock::now() - start > kGiveUp;
          std::this_thread::yield();
        }
        made.waited = !setAside && !gaveUp;
        return 0;
      });
  if (writer.joinable()) writer.join();
  made.stopped = calls.has_value();
  return made;
}

// A writer that sets a file aside at a folder's name while the folder is made: it waits until the
// folder is made, or the file is not there, so no folder ever takes a set-aside file's name and
// the file comes back when the writer goes. So for the writers' own folders and for those that the
// stand-in kit makes: the recorder's store and export, and the bundle cache's project folders.
TEST(SetAsidePaths, NoFileIsSetAsideAtAFoldersNameWhileTheFolderIsMade) {
  const test_support::TempFolder elsewhere;  // what the makers read, beside nothing of the test's
  const std::string store = elsewhere.write("store.csv", "");
  const std::string bundle = elsewhere.write("b.zip", "zip");
  struct Row {
    const char* what;
    std::function<void(const std::string& name)> make;
  };
  const Row rows[] = {
      {"a writer's folders",
       [](const std::string& name) { platform::createParentFolders(name + "/x"); }},
      {"the recorder's store",
       [](const std::string& name) { standin::AppStatistics().initAppStats(name + "/s.csv"); }},
      {"the recorder's export",
       [&](const std::string& name) {
         standin::AppStatistics statistics;
         statistics.initAppStats(store);
         statistics.exportWithFormat(name + "/e.csv", kit::kExportRows);
       }},
      {"the bundle cache's project",
       [&](const std::string& name) {
         const fs::path place(name);
         std::optional<kit::ErrorObject> error;
         standin::BundleCache(place.parent_path().string())
             .cacheProjectWithName(place.filename().string(),
                                   std::make_shared<standin::ZipBundle>(bundle), "1", error);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const test_support::TempFolder folder;
    const std::string name = folder.file("f");
    WriterDuringMaking made = setAsideDuringMaking(name, [&] { row.make(name); });
    if (!made.stopped) GTEST_SKIP() << "the kernel does not stop a thread at its calls";
    EXPECT_TRUE(made.waited);
    EXPECT_FALSE(fs::is_directory(fs::symlink_status(name)));
    made.writer = platform::SetAsideFile();
    EXPECT_EQ(contentOf(name), "old");
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"f"});
  }
}

// A cache action whose folders run through a picture while a run holds it aside: its root, or the
// folder of its project, version or variant, named as the picture or climbing back to it. The
// bridge refuses it before the kit makes a folder at the picture's name, and once the run fails
// the old picture is back.
TEST(SetAsidePaths, ACacheWhoseFoldersRunThroughASetAsideFileIsRefused) {
  struct Row {
    const char* what;
    const char* picture;  // below Documents
    const char* root;     // below Documents
    const char* action;
    host::Dictionary names;
  };
  const Row rows[] = {
      {"a project named as the file",
       "d/p.png",
       "d",
       "qagBundleCacheProviderCacheProject",
       {{"projectName", host::Value("p.png")}, {"version", host::Value("1")}}},
      {"a root below the file",
       "d/p.png",
       "d/p.png/cache",
       "qagBundleCacheProviderCacheProject",
       {{"projectName", host::Value("x")}, {"version", host::Value("1")}}},
      {"a version named as the file",
       "d/e/p.png",
       "d",
       "qagBundleCacheProviderCacheProject",
       {{"projectName", host::Value("e")}, {"version", host::Value("p.png")}}},
      {"a version that climbs back out of a project not yet made",
       "d/p.png",
       "d",
       "qagBundleCacheProviderCacheProject",
       {{"projectName", host::Value("x")}, {"version", host::Value("../p.png")}}},
      {"a variant of a project named as the file",
       "d/p.png",
       "d",
       "qagBundleCacheProviderCacheVariant",
       {{"projectName", host::Value("p.png")},
        {"version", host::Value("1")},
        {"variantName", host::Value("v")}}},
      {"a variant named as the file",
       "d/e/1/p.png",
       "d",
       "qagBundleCacheProviderCacheVariant",
       {{"projectName", host::Value("e")},
        {"version", host::Value("1")},
        {"variantName", host::Value("p.png")}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    HostWithHeldStarts held;
    TestHost& host = held.host;
    const std::string picture = host.documents() + "/" + row.picture,
                      bundle = host.documents() + "/b.zip";
    writeFile(bundle, "zip");
    ASSERT_TRUE(held.writePicture(row.picture).ok());
    const std::string old = contentOf(picture);
    ASSERT_TRUE(held.process(row.picture, "P").ok());
    ASSERT_FALSE(fs::exists(fs::symlink_status(picture)));

    const std::string root = host.documents() + "/" + row.root;
    ASSERT_TRUE(host.answer("qagBundleCacheProvider", "[\"" + root + "\"]").ok());
    host::Dictionary arguments = row.names;
    arguments.emplace("path", host::Value(bundle));
    EXPECT_EQ(host.answer(row.action, argumentsOf(std::move(arguments)), "C").message,
              host::Value("Unable to get valid path"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(picture)));

    held.processor.deliver(standin::kFileWriteFailed);
    host.settle();
    ASSERT_EQ(host.answersFor("L").size(), 2u);
    EXPECT_FALSE(host.answersFor("L")[1].ok());
    EXPECT_EQ(contentOf(picture), old);
    EXPECT_EQ(namesIn(fs::path(picture).parent_path().string()), std::set<std::string>{"p.png"});
  }
}

// Folders whose making would, or would not, make one at the name of d/p.png while a writer holds
// it aside, however the name is spelled: read as a maker that makes each missing folder before the
// parts below it reads it, so ".." below a folder that it is to make leads back to where it makes
// it, and ".." of a folder that exists, a link's among them, is taken as the kernel takes it.
TEST(SetAsidePaths, AFolderRunsThroughASetAsideFileAsItsMakerWouldMeetIt) {
  const test_support::TempFolder folder;
  const std::string file = folder.file("d/p.png");
  writeFile(file, "old");
  writeFile(folder.file("d/q.png"), "in place");
  fs::create_directory(folder.file("d/sub"));
  fs::create_symlink("d", folder.file("to-d"));
  fs::create_symlink("d/sub", folder.file("to-sub"));
  const platform::SetAsideFile writer(file);
  ASSERT_TRUE(writer.held());
  const std::string base = fs::path(folder.path()).filename().string();
  struct Row {
    std::string folder;  // below the test's folder
    bool runsThrough;
  };
  const Row rows[] = {
      {"d/p.png", true},           {"d/p.png/1", true},
      {"d//./p.png/1/", true},     {"d/x/../p.png/1", true},
      {"d/x/y/../../p.png", true}, {"d/x/../../../" + base + "/d/p.png", true},
      {"d/p.png/../q", true},      {"d/sub/../p.png", true},
      {"to-d/p.png/1", true},      {"to-sub/../p.png/1", true},
      {"d/x/../q/1", false},       {"d/x/../sub/../x", false},
      {"d/q.png/p.png", false},    {"x/../p.png", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.folder);
    EXPECT_EQ(platform::runsThroughSetAsideFile(folder.file(row.folder)), row.runsThrough);
  }
  EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{"d", "to-d", "to-sub"}));
  EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
  EXPECT_FALSE(fs::exists(folder.file("d/x")));
}

// The checks of names through set-aside files while a writer's turn on another file begins or
// ends at each of their lookups: each answers as it does before and after, since neither changes
// its answer. The writer's file is l.png, a link to the folder d, which a maker goes through while
// it lies in place; d/s.png is held aside all along, so l.png/s.png is a set-aside file's name
// either way.
TEST(SetAsidePaths, AWritersTurnDuringACheckOfANameLeavesItsAnswer) {
  test_support::TempFolder folder;
  const std::string link = folder.file("l.png");
  writeFile(folder.file("d/s.png"), "held");
  const platform::SetAsideFile held(folder.file("d/s.png"));
  ASSERT_TRUE(held.held());
  struct Check {
    const char* what;
    std::function<bool()> answer;
    bool expected;
  };
  const Check checks[] = {
      {"making l.png/s.png/x", [&] { return platform::runsThroughSetAsideFile(link + "/s.png/x"); },
       true},
      {"writing l.png/s.png/z.png",
       [&] { return platform::holdsFileOrNothing(link + "/s.png/z.png"); }, false},
  };
  enum class Turn { Begins, EndsPuttingBack, EndsKeeping };
  for (const Check& check : checks) {
    for (const Turn turn : {Turn::Begins, Turn::EndsPuttingBack, Turn::EndsKeeping}) {
      SCOPED_TRACE(std::string(check.what) + (turn == Turn::Begins ? ", the writer's turn begins"
                                              : turn == Turn::EndsPuttingBack
                                                  ? ", the old link is put back"
                                                  : ", the writer's link is kept"));
      for (int step = 0;; ++step) {
        fs::remove(link);
        fs::create_directory_symlink("d", link);
        platform::SetAsideFile writer;
        if (turn != Turn::Begins) writer = platform::SetAsideFile(link);
        const auto changeTurn = [&](int lookup) {
          if (lookup != step) return;
          if (turn == Turn::Begins) {
            writer = platform::SetAsideFile(link);
          } else if (turn == Turn::EndsPuttingBack) {
            writer.restore();
          } else if (writer.held()) {
            fs::create_directory_symlink("d", link);
            writer.drop();
          }
        };
        bool answer = !check.expected;
        const std::optional<int> lookups =
            runStoppingAtLookups([&] { answer = check.answer(); }, changeTurn);
        if (!lookups) GTEST_SKIP() << "the kernel does not stop a thread at its lookups";
        writer = platform::SetAsideFile();
        EXPECT_EQ(answer, check.expected)
            << "the turn changed at lookup " << step << " of " << *lookups;
        if (step >= *lookups) break;
      }
    }
  }
}

// A folder that another program makes at the name of a file that a run holds aside: the run's
// failure is answered as any failure, the folder stays, and the old file stays beside it under
// its set-aside name, which the trace names.
TEST(SetAsidePaths, AFolderMadeAtASetAsideFilesNameLeavesTheOldFileBesideIt) {
  HostWithHeldStarts held;
  TestHost& host = held.host;
  ASSERT_TRUE(host.answer("qamEnableLogging").ok());
  const std::string folder = host.documents() + "/d", picture = folder + "/p.png";
  ASSERT_TRUE(held.writePicture("d/p.png").ok());
  const std::string old = contentOf(picture);
  ASSERT_TRUE(held.process("d/p.png", "P").ok());
  fs::create_directory(picture);
  writeFile(picture + "/theirs", "theirs");

  held.processor.deliver(standin::kFileWriteFailed);
  host.settle();
  ASSERT_EQ(host.answersFor("L").size(), 2u);
  EXPECT_FALSE(host.answersFor("L")[1].ok());
  EXPECT_EQ(contentOf(picture + "/theirs"), "theirs");
  const std::vector<std::string> beside = namesBeside(folder, "p.png");
  ASSERT_EQ(beside.size(), 1u);
  const std::string kept = folder + "/" + beside[0];
  EXPECT_EQ(contentOf(kept), old);
  const std::vector<std::string> lines = host.platform().systemLog().lines();
  EXPECT_NE(
      std::find(lines.begin(), lines.end(),
                "A folder lies at " + picture + ", so its old file stays beside it at " + kept),
      lines.end());
}

// A name that cannot be drawn as a write sets the old file aside, and as a start joins a run and
// sets the earlier start's output aside: the write or the start fails, the file stays where it
// was, and its place is not left listed as set aside, so that once the file is gone a write below
// its name makes the folder.
TEST(SetAsidePaths, ASetAsideThatThrowsLeavesTheFileAndNothingListed) {
  for (const bool joinedStart : {false, true}) {
    SCOPED_TRACE(joinedStart ? "a start that joins a run" : "an image write");
    HostWithHeldStarts held;
    TestHost& host = held.host;
    const std::string file = host.documents() + "/n/f.png";
    writeFile(file, "old");
    if (joinedStart) {
      held.processor.atStart = [&] { writeFile(file, "first run's"); };
      ASSERT_TRUE(held.process("n/f.png", "A").ok());
      held.processor.atStart = {};
    }
    {
      const NameThatThrowsOnce names;
      const Answer failed =
          joinedStart ? held.process("n/f.png", "B") : held.writePicture("n/f.png");
      EXPECT_TRUE(names.thrown());
      EXPECT_FALSE(failed.ok());
    }
    EXPECT_EQ(contentOf(file), joinedStart ? "first run's" : "old");
    if (joinedStart) {
      held.processor.deliver(standin::kSuccess);
      host.settle();
      EXPECT_EQ(contentOf(file), "first run's");
    }
    EXPECT_EQ(namesIn(host.documents() + "/n"), std::set<std::string>{"f.png"});

    fs::remove(file);
    EXPECT_TRUE(held.writePicture("n/f.png/z.png", "below").ok());
    EXPECT_TRUE(fs::is_regular_file(file + "/z.png"));
  }
}

}  // namespace
}  // namespace webshell::testing
