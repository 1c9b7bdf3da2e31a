// Files that the kit fills at a private name and that are moved over the page's file once whole:
// what the moved file takes from the one it replaces, what a writer that does not succeed leaves,
// and the order of one image's write and the actions on the image sent after it.
#include <sys/stat.h>
#include <sys/xattr.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "folder_contents.h"
#include "path_probes.h"
#include "test_host.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/bridge/services.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/standin/environment.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kAlreadyInFile =
    "Failed to write Image to File - Given Image already in File format.";

mode_t modeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// A folder beside Documents, as the app's temporary folder is, with a writers' folder in it.
struct Folders {
  test_support::TempFolder root;
  std::string documents = root.path() + "/Documents";
  std::string temporary = root.path() + "/tmp";
  std::string plugin = temporary + "/plugin-writers";
  platform::WritersFolder writers;
  Folders() {
    fs::create_directory(documents);
    fs::create_directory(temporary);
    writers = open();
  }
  platform::WritersFolder open() const {
    std::string problem;
    platform::WritersFolder folder = platform::WritersFolder::open(temporary, documents, problem);
    EXPECT_TRUE(folder.usable()) << problem;
    return folder;
  }
};

// A written file replaces its target whole, with the target's mode and extended attributes, and
// nothing is left in the private folder; a target that did not exist gets the mode a new file
// takes.
TEST(PrivateFiles, AMovedInFileTakesTheTargetsModeAndAttributesAndLeavesNothingBehind) {
  Folders folders;
  const std::string target = folders.documents + "/t.png";
  writeFile(target, "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const bool attributes = ::setxattr(target.c_str(), "user.kept", "yes", 3, 0) == 0;

  platform::PrivateFile file(folders.writers, target);
  ASSERT_FALSE(file.path().empty());
  EXPECT_EQ(fs::path(file.path()).parent_path(), folders.writers.path());
  EXPECT_EQ(fs::path(file.path()).extension(), ".png");
  EXPECT_FALSE(file.written());
  ASSERT_TRUE(platform::writeWholeFile(file.path(), bytesOf("new")));
  ASSERT_TRUE(file.written());
  ASSERT_TRUE(file.moveIn());
  EXPECT_EQ(contentOf(target), "new");
  EXPECT_EQ(modeOf(target), 0640u);
  if (attributes) {
    char value[8] = {};
    EXPECT_EQ(::getxattr(target.c_str(), "user.kept", value, sizeof value), 3);
    EXPECT_EQ(std::string(value, 3), "yes");
  }
  EXPECT_TRUE(namesIn(folders.writers.path()).empty());
  EXPECT_EQ(namesIn(folders.documents), std::set<std::string>{"t.png"});

  const mode_t mask = ::umask(022);
  ::umask(mask);
  const std::string fresh = folders.documents + "/new/f.png";
  platform::PrivateFile made(folders.writers, fresh);
  ASSERT_TRUE(platform::writeWholeFile(made.path(), bytesOf("made")));
  ASSERT_TRUE(made.moveIn());
  EXPECT_EQ(contentOf(fresh), "made");
  EXPECT_EQ(modeOf(fresh), 0666u & ~mask);
}

// A writer that wrote nothing, that failed, or whose target a folder has taken leaves the target
// as it was and nothing in the private folder.
TEST(PrivateFiles, AWriterThatDoesNotSucceedLeavesTheTargetAndNothingBehind) {
  enum class End { NothingWritten, Discarded, Dropped, FolderAtTheTarget };
  for (const End end :
       {End::NothingWritten, End::Discarded, End::Dropped, End::FolderAtTheTarget}) {
    SCOPED_TRACE(static_cast<int>(end));
    Folders folders;
    const std::string target = folders.documents + "/t.png";
    if (end == End::FolderAtTheTarget) {
      fs::create_directory(target);
    } else {
      writeFile(target, "old");
    }
    {
      platform::PrivateFile file(folders.writers, target);
      if (end != End::NothingWritten) {
        ASSERT_TRUE(platform::writeWholeFile(file.path(), bytesOf("x")));
      }
      if (end == End::Discarded) file.discard();
      if (end == End::NothingWritten || end == End::FolderAtTheTarget) {
        EXPECT_FALSE(file.moveIn());
      }
    }
    if (end == End::FolderAtTheTarget) {
      EXPECT_TRUE(fs::is_directory(target));
    } else {
      EXPECT_EQ(contentOf(target), "old");
    }
    EXPECT_TRUE(namesIn(folders.writers.path()).empty());
  }
}

// Each set of services has a folder of its own and keeps it locked: a second set over the same
// temporary folder leaves the first's files in flight, and removes only what services that have
// gone left, a crash say (a folder no one locks, or a file of an older layout). Links left there
// go as links: what they lead to stays whole. A folder goes with its files when its services go,
// and a private file that outlives it writes nowhere.
TEST(PrivateFiles, EachServicesKeepAFolderOfTheirOwnAndTheNextStartRemovesWhatACrashLeft) {
  Folders folders;
  fs::create_directory(folders.plugin + "/sLeftByACrash");
  writeFile(folders.plugin + "/sLeftByACrash/wOutput.png", "left");
  writeFile(folders.plugin + "/wOfAnOlderLayout.png", "left");
  const test_support::TempFolder elsewhere;
  writeFile(elsewhere.path() + "/kept.png", "kept");
  fs::create_directory_symlink(elsewhere.path(), folders.plugin + "/sLinkOut");
  fs::create_directory_symlink(elsewhere.path(), folders.plugin + "/sLeftByACrash/sLinkOut");
  const std::string target = folders.documents + "/t.png";
  platform::PrivateFile inFlight(folders.writers, target);
  ASSERT_TRUE(platform::writeWholeFile(inFlight.path(), bytesOf("first's")));

  std::optional<platform::WritersFolder> second = folders.open();
  EXPECT_NE(second->path(), folders.writers.path());
  EXPECT_EQ(namesIn(folders.plugin),
            (std::set<std::string>{fs::path(folders.writers.path()).filename(),
                                   fs::path(second->path()).filename()}));
  EXPECT_EQ(namesIn(elsewhere.path()), std::set<std::string>{"kept.png"});
  EXPECT_EQ(contentOf(elsewhere.path() + "/kept.png"), "kept");
  ASSERT_TRUE(inFlight.written());
  ASSERT_TRUE(inFlight.moveIn());
  EXPECT_EQ(contentOf(target), "first's");

  platform::PrivateFile outliving(*second, target);
  ASSERT_TRUE(platform::writeWholeFile(outliving.path(), bytesOf("second's")));
  second.reset();
  EXPECT_EQ(namesIn(folders.plugin),
            std::set<std::string>{fs::path(folders.writers.path()).filename()});
  EXPECT_FALSE(outliving.written());
  EXPECT_FALSE(outliving.moveIn());
  EXPECT_EQ(contentOf(target), "first's");
}

// A path that leads into the plugin's folder from the folders the page may name is known for what
// it is, whichever services' folder it reaches.
TEST(PrivateFiles, APathIntoAnyServicesFolderLeadsIntoThePrivateFolder) {
  Folders folders;
  const platform::WritersFolder second = folders.open();
  fs::create_directory_symlink(second.path(), folders.documents + "/inside");
  for (const std::string& path : {folders.writers.path() + "/wAny.png", second.path() + "/wAny.png",
                                  folders.plugin, folders.documents + "/inside/x.png"}) {
    EXPECT_TRUE(platform::leadsIntoPrivateFolder(path, folders.temporary)) << path;
  }
  EXPECT_FALSE(platform::leadsIntoPrivateFolder(folders.documents + "/x.png", folders.temporary));
}

// A folder whose name only begins with the private folder's, beside it, is no private folder: its
// files are no private names, nor is a sibling of the services' own folder theirs.
TEST(PrivateFiles, AFolderBesideThePrivateOneThatSharesItsNameIsNotPrivate) {
  Folders folders;
  for (const std::string& sibling :
       {folders.plugin + "-old", folders.plugin + "x", folders.writers.path() + "0"}) {
    fs::create_directories(sibling);
    const std::string file = sibling + "/wAny.png";
    ASSERT_TRUE(platform::writeWholeFile(file, bytesOf("theirs")));
    EXPECT_FALSE(folders.writers.holds(file)) << file;
    if (sibling.rfind(folders.plugin + "/", 0) != 0) {
      EXPECT_FALSE(platform::leadsIntoPrivateFolder(file, folders.temporary)) << file;
    }
  }
  EXPECT_TRUE(folders.writers.holds(folders.writers.path() + "/wAny.png"));
}

std::string writeArguments(const std::string& imageID, const std::string& relative) {
  return R"([{"imageID": ")" + imageID + R"(", "filePath": ")" + relative + R"("}])";
}

// One image, one order: a second write of an image sent while its first waits behind another
// writer finds the image in a file already, and a delete sent after the write is served at once,
// on the picture at the write's private name, without waiting for the file; the write then lands
// in its turn, and the image keeps no file and the page's path none, as the delete left them.
TEST(PrivateFiles, AnImagesLaterActionsWaitForNoWriteOfIt) {
  TestHost host;
  const std::string q = host.documents() + "/q.png", r = host.documents() + "/r.png";
  platform::PathHold other = holdOf(q);
  const std::string image = host.storePicture(testPicture(6, 4));
  host.call("qafImageWriteToFile", writeArguments(image, "q.png"), "first");
  host.call("qafImageWriteToFile", writeArguments(image, "r.png"), "second");
  host.call("qafDeleteFileFromDisk", "[\"" + image + "\"]", "delete");
  host.settle();
  ASSERT_EQ(host.answersFor("second").size(), 1u);
  EXPECT_EQ(host.answersFor("second")[0].message, host::Value(kAlreadyInFile));
  EXPECT_TRUE(host.answersFor("first").empty());
  ASSERT_EQ(host.answersFor("delete").size(), 1u);
  EXPECT_TRUE(host.answersFor("delete")[0].ok());
  EXPECT_FALSE(fs::exists(q));

  other.release();
  host.settle();
  ASSERT_EQ(host.answersFor("first").size(), 1u);
  EXPECT_TRUE(host.answersFor("first")[0].ok());
  EXPECT_FALSE(fs::exists(q));
  EXPECT_FALSE(fs::exists(r));
  EXPECT_EQ(host.answer("qafGetImageProperties", "[\"" + image + "\"]").message.find("filePath"),
            nullptr);
  EXPECT_TRUE(namesIn(host.writersFolder()).empty());
}

}  // namespace
}  // namespace webshell::testing
