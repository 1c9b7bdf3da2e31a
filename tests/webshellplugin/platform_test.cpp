// The platform layer's own pieces: views, colours, status phrases, the stand-in's services, and
// the path rules and whole-file writes that keep the plugin's files in its folders.
#include <sys/syscall.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "drawn_names.h"
#include "file_lookup_steps.h"
#include "folder_contents.h"
#include "test_host.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/platform/http_status.h"
#include "webshellplugin/platform/view.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;
using platform::View;

TEST(Views, KeepTheirChildrenInOrder) {
  auto root = std::make_shared<View>();
  auto back = std::make_shared<View>(), front = std::make_shared<View>(),
       middle = std::make_shared<View>();
  root->addSubview(back);
  root->addSubview(front);
  root->insertSubviewBelow(middle, front);
  EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{back, middle, front}));
  root->bringSubviewToFront(back);
  EXPECT_EQ(root->subviews().back(), back);
  auto child = std::make_shared<View>();
  middle->addSubview(child);
  EXPECT_TRUE(child->isDescendantOfView(*root));
  EXPECT_FALSE(root->isDescendantOfView(*child));
  front->addSubview(child);  // moves
  EXPECT_TRUE(middle->subviews().empty());
  child->removeFromSuperview();
  EXPECT_FALSE(child->isDescendantOfView(*root));
  EXPECT_EQ(child->superview(), nullptr);
}

TEST(Views, ControlsAnswerTheirOperators) {
  int taps = 0;
  platform::TapRecognizer tap([&] { ++taps; });
  tap.tap();
  tap.setEnabled(false);
  tap.tap();
  EXPECT_EQ(taps, 1);
  platform::SegmentedControl segments({"Front", "Back"});
  int chosen = -1;
  segments.onValueChanged([&](int index) { chosen = index; });
  segments.select(1);
  segments.select(5);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(segments.selectedSegmentIndex(), 1);
  platform::WebView page({0, 0, 320, 480});
  EXPECT_EQ(page.scrollView()->bounds(), (platform::Rect{0, 0, 320, 480}));
}

TEST(PlatformServices, AnswerAsTheirPlatformDoes) {
  EXPECT_EQ(platform::httpStatusPhrase(404), "not found");
  EXPECT_EQ(platform::httpStatusPhrase(499), "client error");
  EXPECT_FALSE(platform::Color::withoutRgbParts().components());
  EXPECT_EQ(platform::Color::clear().components()->alpha, 0);

  TestHost host;
  const std::string uuid = host.platform().uuids().make();
  EXPECT_TRUE(std::regex_match(
      uuid, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
      << uuid;
  EXPECT_NE(host.platform().uuids().make(), uuid);
  EXPECT_LT(host.platform().random().uniform(10), 10u);

  platform::CameraPermission& camera = host.platform().camera();
  EXPECT_EQ(camera.status(), platform::CameraAuthorization::NotDetermined);
  host.platform().cameraPermission().setGrant(false);
  std::atomic<int> granted{-1};
  camera.requestAccess([&](bool answer) { granted = answer; });
  host.settle();
  EXPECT_EQ(granted.load(), 0);
  EXPECT_EQ(camera.status(), platform::CameraAuthorization::Denied);
}

TEST(PlatformServices, SteppedGlobalQueueRunsOneBlockAtATime) {
  TestHost host;
  standin::WorkerThreads& global = host.platform().global().workers();
  global.setStepped(true);
  std::vector<standin::ThreadRole> roles;
  for (int i = 0; i < 2; ++i)
    host.platform().globalQueue().async([&] { roles.push_back(standin::currentThreadRole()); });
  global.drain();
  EXPECT_TRUE(roles.empty());
  EXPECT_TRUE(global.step());
  EXPECT_EQ(roles, std::vector<standin::ThreadRole>{standin::ThreadRole::GlobalQueue});
  global.setStepped(false);
  global.drain();
  EXPECT_EQ(roles.size(), 2u);
  bool ranInline = false;
  host.platform().mainQueue().async([&] { ranInline = true; });
  EXPECT_FALSE(ranInline);
  host.platform().main().pump();
  EXPECT_TRUE(ranInline);
}

// An app's folders, Documents and the private one, each beside a folder whose name begins with
// its own; Documents holds a link to a folder outside, a link to nothing and a link inside.
class PathRules : public ::testing::Test {
 protected:
  PathRules() {
    for (const char* folder : {"Documents/m", "Documents-x", "var", "var-x", "outside/sub"})
      fs::create_directories(app.file(folder));
    app.write("Documents-x/w", "");
    app.write("var-x/p.png", "");
    fs::create_directory_symlink(app.file("outside"), app.file("Documents/out"));
    fs::create_symlink(app.file("outside/gone"), app.file("Documents/dead"));
    fs::create_directory_symlink(app.file("Documents/m"), app.file("Documents/in"));
    app.write("Documents/m/f", "");
    fs::create_symlink(app.file("Documents/m/f"), app.file("Documents/file"));
    fs::create_symlink(app.file("Documents/loop"), app.file("Documents/loop"));
  }

  test_support::TempFolder app;
};

TEST_F(PathRules, PathsStayBelowTheirFolder) {
  struct Case {
    const char* folder;
    const char* relative;
    std::optional<std::string> inside;  // below the folder; none when refused
  };
  const Case cases[] = {
      {"Documents", "a/../b/w", "b/w"},
      {"Documents", "in/w", "m/w"},
      {"Documents", "../Documents-x/w", std::nullopt},
      {"var", "../var-x/p.png", std::nullopt},
      {"Documents", "out/sub/w", std::nullopt},
      // The link comes into the part that exists only once ".." has been taken.
      {"Documents", "new/../out/sub/w", std::nullopt},
      {"Documents", "dead", std::nullopt},
      {"Documents", "dead/w", std::nullopt},
      {"Documents", "loop", std::nullopt},
      // A file, a link to one, and nothing in a folder that exists.
      {"Documents", "m/f", "m/f"},
      {"Documents", "file", "m/f"},
      {"Documents", "m/w", "m/w"},
      {"Documents", "in/../m/./f", "m/f"},
  };
  for (const Case& test : cases) {
    const std::string folder = app.file(test.folder);
    const std::optional<std::string> expected =
        test.inside ? std::optional<std::string>(folder + "/" + *test.inside) : std::nullopt;
    EXPECT_EQ(platform::pathBelow(folder, test.relative), expected) << test.relative;
    EXPECT_EQ(platform::resolvedInside(folder + "/" + test.relative, folder), expected)
        << test.relative;
  }
}

// A file that another write moves aside and back names a file or nothing at every moment: its
// path is never refused meanwhile. The file moves at each lookup that the resolving makes in
// turn: aside, back, or aside and back again at the next.
TEST_F(PathRules, AFileMovedAsideAndBackKeepsItsPath) {
  const std::string folder = app.file("Documents");
  const std::string file = app.file("Documents/m/f"), aside = app.file("Documents/m/.aside");
  enum class Move { Aside, Back, AsideAndBack };
  for (const Move move : {Move::Aside, Move::Back, Move::AsideAndBack}) {
    for (int step = 0;; ++step) {
      if (move == Move::Back) fs::rename(file, aside);
      const auto moveAt = [&](int lookup) {
        if (lookup == step) {
          std::rename((move == Move::Back ? aside : file).c_str(),
                      (move == Move::Back ? file : aside).c_str());
        } else if (move == Move::AsideAndBack && lookup == step + 1) {
          std::rename(aside.c_str(), file.c_str());
        }
      };
      std::optional<std::string> below;
      const std::optional<int> lookups =
          runStoppingAtLookups([&] { below = platform::pathBelow(folder, "m/f"); }, moveAt);
      if (!lookups) GTEST_SKIP() << "the kernel does not stop a thread at its lookups";
      std::error_code error;
      if (fs::exists(aside, error)) fs::rename(aside, file);
      EXPECT_EQ(below, folder + "/m/f") << "moved at lookup " << step << " of " << *lookups;
      if (step >= *lookups) break;
    }
  }
}

// The largest picture the decoders take, 50 million pixels, at 8 bytes a pixel and a row's framing
// byte, with a mebibyte for headers: a file of that size is read whole, one byte more is not.
TEST(WholeFiles, AFileOfTheLimitIsReadAndOneByteMoreIsNot) {
  constexpr std::uint64_t kLimit = 451'048'576;
  EXPECT_EQ(platform::kMaxWholeFileBytes, kLimit);
  const test_support::TempFolder folder;
  for (const std::uint64_t size : {kLimit, kLimit + 1}) {
    const std::string path = folder.file(std::to_string(size));
    folder.write(std::to_string(size), "");
    fs::resize_file(path, size);  // sparse: no block is written
    const std::optional<std::vector<std::uint8_t>> bytes = platform::readWholeFile(path);
    EXPECT_EQ(bytes.has_value(), size == kLimit) << size;
    if (bytes) {
      EXPECT_EQ(bytes->size(), kLimit);
    }
  }
}

// The write meets taken names at all of its tries but the last: each is passed over, and left
// as it was.
TEST(WholeFiles, NamesTakenBesideAFileDoNotStopItsWrite) {
  const test_support::TempFolder folder;
  const std::string path = folder.file("w.png");
  std::vector<std::string> taken;
  for (int name = 0; name < 31; ++name) {
    taken.push_back(".taken-" + std::to_string(name));
    folder.write(taken.back(), "taken");
  }
  std::set<std::string> expected = namesIn(folder.path());
  {
    const OfferedNames names(taken);
    EXPECT_TRUE(platform::writeWholeFile(path, std::vector<std::uint8_t>{'w'}));
  }
  expected.insert("w.png");
  EXPECT_EQ(namesIn(folder.path()), expected);
  EXPECT_EQ(platform::readWholeFile(path), std::vector<std::uint8_t>{'w'});
  for (const std::string& name : taken) {
    EXPECT_EQ(platform::readWholeFile(folder.file(name)),
              (std::vector<std::uint8_t>{'t', 'a', 'k', 'e', 'n'}))
        << name;
  }
}

// A flush, a rename or a link that a whole-file write made, with the file or folder of its first
// descriptor, as the kernel names it: the stopped thread's memory is not read.
struct FlushOrName {
  long call;
  std::string named;
};

std::string fileOfDescriptor(std::uint64_t descriptor) {
  std::error_code error;
  return fs::read_symlink("/proc/self/fd/" + std::to_string(descriptor), error).string();
}

// The replacement's bytes reach the disk before its name does, and its folder after: each of the
// flushes and renames is seen as the writer makes it. A flush of the bytes that fails leaves the
// target as it was and nothing beside it.
TEST(WholeFiles, AReplacementIsFlushedBeforeItTakesItsNameAndItsFolderAfter) {
  static constexpr int kCalls[] = {SYS_fdatasync, SYS_fsync, SYS_renameat, SYS_renameat2,
                                   SYS_linkat};
  for (const bool flushFails : {false, true}) {
    SCOPED_TRACE(flushFails ? "the flush of the bytes fails" : "every step succeeds");
    const test_support::TempFolder folder;
    const std::string target = folder.file("w.png");
    folder.write("w.png", "old");
    std::vector<FlushOrName> seen;
    bool written = false;
    const std::optional<int> calls = test_support::run_stopping_at_calls(
        kCalls,
        [&] {
          written = platform::writeWholeFile(target, std::vector<std::uint8_t>{'n', 'e', 'w'});
        },
        [&](const test_support::SystemCall& call) {
          seen.push_back({call.number, fileOfDescriptor(call.args[0])});
          return flushFails && call.number == SYS_fdatasync ? EIO : 0;
        });
    if (!calls) GTEST_SKIP() << "the kernel does not stop a thread at its calls";
    EXPECT_EQ(written, !flushFails);
    EXPECT_EQ(contentOf(target), flushFails ? "old" : "new");
    EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"w.png"});
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].call, SYS_fdatasync);
    EXPECT_EQ(fs::path(seen[0].named).parent_path(), fs::path(folder.path()));
    EXPECT_NE(fs::path(seen[0].named).filename(), "w.png");  // the temporary file
    if (flushFails) {
      EXPECT_EQ(seen.size(), 1u);
      continue;
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[1].call == SYS_renameat || seen[1].call == SYS_renameat2);
    EXPECT_EQ(seen[1].named, folder.path());
    EXPECT_EQ(seen[2].call, SYS_fsync);
    EXPECT_EQ(seen[2].named, folder.path());
  }
}

TEST(WholeFiles, AWriteThatCannotReplaceItsTargetLeavesNoPartialFile) {
  const test_support::TempFolder folder;
  fs::create_directory(folder.file("w"));
  folder.write("w/kept", "kept");
  EXPECT_FALSE(platform::writeWholeFile(folder.file("w"), std::vector<std::uint8_t>{'w'}));
  EXPECT_EQ(namesIn(folder.path()), std::set<std::string>{"w"});
  EXPECT_EQ(namesIn(folder.file("w")), std::set<std::string>{"kept"});
}

}  // namespace
}  // namespace webshell::testing
