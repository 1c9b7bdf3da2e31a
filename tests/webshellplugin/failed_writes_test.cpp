// Writes that fail, or run beside files and links made beforehand: the file that a write was to
// replace stays in place, and nothing new is left beside it.
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "webshellplugin/platform/files.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

std::set<std::string> namesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

std::string contentOf(const std::string& path) {
  const auto bytes = platform::readWholeFile(path);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(none)");
}

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// While it lives, no file grows past `bytes`: a write beyond fails, as on a full disk, rather
// than ending the program.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &before_);
    rlimit limit = before_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit before_{};
  void (*handler_)(int);
};

// The names that temporary and set-aside files are given: first those listed, then fresh ones.
std::vector<std::string> listedNames;
std::atomic<std::size_t> namesDrawn{0};

std::string nextListedName() {
  const std::size_t drawn = namesDrawn++;
  return drawn < listedNames.size() ? listedNames[drawn] : ".fresh-" + std::to_string(drawn);
}

class ListedNames {
 public:
  explicit ListedNames(std::vector<std::string> names) {
    listedNames = std::move(names);
    namesDrawn = 0;
    previous_ = platform::replaceNameSource(&nextListedName);
  }
  ~ListedNames() { platform::replaceNameSource(previous_); }
  ListedNames(const ListedNames&) = delete;
  ListedNames& operator=(const ListedNames&) = delete;

 private:
  platform::NameSource previous_;
};

// A link to nothing and a link to a live file outside, at the first names that a temporary or
// set-aside file is offered: each is passed over, never followed or replaced.
TEST(FailedWrites, LinksAtTheNamesOfferedAreNeitherFollowedNorReplaced) {
  const test_support::TempFolder folder, outside;
  outside.write("live", "live");
  const auto expectLinksUntouched = [&](const std::string& what) {
    EXPECT_TRUE(fs::is_symlink(folder.file(".dead"))) << what;
    EXPECT_TRUE(fs::is_symlink(folder.file(".live"))) << what;
    EXPECT_EQ(namesIn(outside.path()), std::set<std::string>{"live"}) << what;
    EXPECT_EQ(contentOf(outside.file("live")), "live") << what;
  };
  fs::create_symlink(outside.file("gone"), folder.file(".dead"));
  fs::create_symlink(outside.file("live"), folder.file(".live"));
  const std::string target = folder.write("t.png", "old");

  {
    const ListedNames names({".dead", ".live"});
    ASSERT_TRUE(platform::writeWholeFile(target, bytesOf("new")));
  }
  EXPECT_EQ(contentOf(target), "new");
  EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{".dead", ".live", "t.png"}));
  expectLinksUntouched("the write");

  {
    const ListedNames names({".dead", ".live"});
    platform::SetAsideFile aside(target);
    ASSERT_TRUE(aside.held());
    EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
    expectLinksUntouched("setting aside");
    EXPECT_EQ(contentOf(folder.file(".fresh-2")), "new");
  }
  EXPECT_EQ(contentOf(target), "new");
  EXPECT_EQ(namesIn(folder.path()), (std::set<std::string>{".dead", ".live", "t.png"}));
  expectLinksUntouched("restoring");
}

TEST(FailedWrites, AWriteThatFailsLeavesItsTargetAndNothingBesideIt) {
  const test_support::TempFolder folder;
  const std::string target = folder.write("t.png", "old");
  const std::set<std::string> names = namesIn(folder.path());
  {
    const FileSizeLimit limit(16);
    for (int attempt = 0; attempt < 3; ++attempt)
      EXPECT_FALSE(platform::writeWholeFile(target, std::vector<std::uint8_t>(1024, 'n')));
  }
  EXPECT_EQ(contentOf(target), "old");
  EXPECT_EQ(namesIn(folder.path()), names);

  // A streamed write given up before its commit leaves nothing either; a whole one replaces.
  {
    platform::FileReplacement abandoned(target);
    EXPECT_TRUE(abandoned.write("half"));
  }
  EXPECT_EQ(contentOf(target), "old");
  EXPECT_EQ(namesIn(folder.path()), names);
  platform::FileReplacement whole(target);
  EXPECT_TRUE(whole.write("ne"));
  EXPECT_TRUE(whole.write(bytesOf("w")));
  EXPECT_TRUE(whole.commit());
  EXPECT_EQ(contentOf(target), "new");
  EXPECT_EQ(namesIn(folder.path()), names);
}

TEST(FailedWrites, ASetAsideFileComesBackOnlyOntoAnEmptyPath) {
  const test_support::TempFolder folder;
  const std::string target = folder.write("t.png", "old");
  const std::set<std::string> names = namesIn(folder.path());

  platform::SetAsideFile aside(target);
  ASSERT_TRUE(aside.held());
  EXPECT_FALSE(fs::exists(target));
  EXPECT_EQ(namesIn(folder.path()).size(), 1u);
  EXPECT_TRUE(aside.restore());
  EXPECT_EQ(contentOf(target), "old");

  // Another write's output came in the meantime: it stays, and the old file goes.
  aside = platform::SetAsideFile(target);
  ASSERT_TRUE(platform::writeWholeFile(target, bytesOf("newer")));
  EXPECT_FALSE(aside.restore());
  EXPECT_EQ(contentOf(target), "newer");
  EXPECT_EQ(namesIn(folder.path()), names);

  // Dropped once the new file is known good.
  aside = platform::SetAsideFile(target);
  ASSERT_TRUE(platform::writeWholeFile(target, bytesOf("new")));
  aside.drop();
  EXPECT_EQ(contentOf(target), "new");
  EXPECT_EQ(namesIn(folder.path()), names);

  // Kept in a queue, and put back when it goes; one that was moved from holds nothing.
  {
    std::vector<platform::SetAsideFile> queue;
    platform::SetAsideFile moved(target);
    queue.push_back(std::move(moved));
    EXPECT_FALSE(moved.held());
    EXPECT_FALSE(fs::exists(target));
  }
  EXPECT_EQ(contentOf(target), "new");
  EXPECT_EQ(namesIn(folder.path()), names);

  // A path that holds no file, or a folder, sets nothing aside.
  fs::create_directory(folder.file("d"));
  EXPECT_FALSE(platform::SetAsideFile(folder.file("none")).held());
  EXPECT_FALSE(platform::SetAsideFile(folder.file("d")).held());
  EXPECT_TRUE(fs::is_directory(folder.file("d")));
}

}  // namespace
}  // namespace webshell::testing
