// The writers' folder as the services find it at their start: a plugin folder that is not the
// plugin's own, or a temporary folder that a move into Documents cannot leave, is refused with a
// line in the trace channel, and the writers then fail; what a writer moves into Documents stays
// inside it, whatever a link swapped into the page's path says; and no page path reaches a
// private name.
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "folder_contents.h"
#include "path_probes.h"
#include "test_host.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/platform/files.h"
#include "webshellplugin/standin/codec.h"
#include "webshellplugin/standin/environment.h"

namespace webshell::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kParametersIncorrect = "The parameters you have sent are incorrect.";
constexpr const char* kUnableToGenerate = "Unable to generate qafImage as file url is invalid.";

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

std::string writeArguments(const std::string& imageID, const std::string& relative) {
  return R"([{"imageID": ")" + imageID + R"(", "filePath": ")" + relative + R"("}])";
}

// A host over folders the test lays out before the services start: Documents in a container of
// its own, the container as the folder that "/private/var" names (as on a device, where the
// temporary folder lies below it), and the temporary folder where the test puts it.
struct LaidOutHost {
  test_support::TempFolder container;
  std::string documents = container.path() + "/Documents";
  std::string temporary;
  std::unique_ptr<TestHost> host;

  explicit LaidOutHost(const std::string& temporaryBelow = "tmp",
                       const std::function<void(const std::string&)>& prepare = {})
      : temporary(container.path() + "/" + temporaryBelow) {
    fs::create_directories(documents);
    fs::create_directories(temporary);
    if (prepare) prepare(temporary);
    auto kit = std::make_unique<standin::Environment>();
    kit->platform().paths().setRoots(
        {documents, container.path(), container.path(), container.path(), temporary});
    host = std::make_unique<TestHost>(std::move(kit));
  }

  // Writes a stored picture into the page's file, logging on, and answers how it went.
  Answer writePicture(const std::string& relative) {
    host->answer("qamEnableLogging");
    const std::string image = host->storePicture(testPicture(6, 4));
    return host->answer("qafImageWriteToFile", writeArguments(image, relative));
  }
  bool logged(const std::string& part) const {
    for (const std::string& line : host->platform().systemLog().lines()) {
      if (line.find("The plugin's writers cannot write") != std::string::npos &&
          line.find(part) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
};

// A plugin folder that a link stands for, that others may enter, or that another user owns is
// not the plugin's own: it is refused, nothing in it or behind it is removed or written, and
// each writer then fails, saying why in the trace channel.
TEST(WritersFolders, APluginFolderThatIsNotThePluginsOwnIsRefusedAndNothingGoesThroughIt) {
  enum class Case { Link, OpenToOthers, OtherOwner };
  for (const Case kind : {Case::Link, Case::OpenToOthers, Case::OtherOwner}) {
    SCOPED_TRACE(static_cast<int>(kind));
    if (kind == Case::OtherOwner && ::geteuid() != 0) continue;  // only the superuser can chown
    test_support::TempFolder elsewhere;
    const std::string kept = elsewhere.path() + "/s0000000000/wKept.png";
    LaidOutHost laid("tmp", [&](const std::string& temporary) {
      const std::string plugin = temporary + "/plugin-writers";
      if (kind == Case::Link) {
        writeFile(kept, "kept");
        fs::create_directory_symlink(elsewhere.path(), plugin);
        return;
      }
      writeFile(plugin + "/s0000000000/wKept.png", "kept");
      const bool open = kind == Case::OpenToOthers;
      EXPECT_EQ(::chmod(plugin.c_str(), open ? 0777 : 0700), 0);
      if (!open) {
        EXPECT_EQ(::chown(plugin.c_str(), 65534, 65534), 0);
      }
    });
    EXPECT_FALSE(laid.host->services().writersFolder().usable());

    EXPECT_FALSE(laid.writePicture("q.png").ok());
    EXPECT_TRUE(laid.logged(laid.temporary + "/plugin-writers"));
    EXPECT_FALSE(fs::exists(laid.documents + "/q.png"));
    const std::string inside = kind == Case::Link ? elsewhere.path() + "/s0000000000"
                                                  : laid.temporary + "/plugin-writers/s0000000000";
    EXPECT_EQ(namesIn(fs::path(inside).parent_path()), std::set<std::string>{"s0000000000"});
    EXPECT_EQ(namesIn(inside), std::set<std::string>{"wKept.png"});
    laid.host.reset();
    EXPECT_EQ(namesIn(inside), std::set<std::string>{"wKept.png"});
  }
}

// Two sets of services over one temporary folder keep each other's files: the second's start
// leaves the first's image write, which waits for its turn in the page's file, to land there.
TEST(WritersFolders, TwoServicesOverOneTemporaryFolderKeepEachOthersWritesInFlight) {
  LaidOutHost first;
  const std::string q = first.documents + "/q.png";
  writeFile(q, "old");
  platform::PathHold other = holdOf(q);
  const std::string image = first.host->storePicture(testPicture(6, 4));
  first.host->call("qafImageWriteToFile", writeArguments(image, "q.png"), "write");
  first.host->settle();

  auto kit = std::make_unique<standin::Environment>();
  const std::string& container = first.container.path();
  kit->platform().paths().setRoots(
      {first.documents, container, container, container, first.temporary});
  const TestHost second(std::move(kit));
  EXPECT_NE(second.writersFolder(), first.host->writersFolder());
  other.release();
  first.host->settle();
  ASSERT_EQ(first.host->answersFor("write").size(), 1u);
  EXPECT_TRUE(first.host->answersFor("write")[0].ok());
  EXPECT_NE(contentOf(q), "old");
  EXPECT_TRUE(namesIn(first.host->writersFolder()).empty());
}

// A tmpfs over the test's folder while it lasts; none where the process may not mount one.
struct Tmpfs {
  std::string at;
  bool mounted = false;
  explicit Tmpfs(std::string folder) : at(std::move(folder)) {
    mounted = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m,mode=0700") == 0;
  }
  ~Tmpfs() {
    if (mounted) ::umount2(at.c_str(), MNT_DETACH);
  }
};

// A temporary folder from which no file can be renamed into Documents (another volume), or one
// inside Documents, where the page could name the private files, is refused as the services start:
// nothing is made in it, and each writer fails, saying why.
TEST(WritersFolders, ATemporaryFolderOffDocumentsVolumeOrInsideDocumentsIsRefusedAtTheStart) {
  struct Row {
    const char* name;
    const char* temporaryBelow;
    const char* logged;
  };
  for (const Row& row : {Row{"inside Documents", "Documents/tmp", "lies inside Documents"},
                         Row{"on another volume", "tmp", "is not on Documents' volume"}}) {
    SCOPED_TRACE(row.name);
    // Unmounted before the container goes, and its host before that.
    std::unique_ptr<Tmpfs> tmpfs;
    LaidOutHost laid(row.temporaryBelow, [&](const std::string& temporary) {
      if (std::string(row.temporaryBelow) == "tmp") tmpfs = std::make_unique<Tmpfs>(temporary);
    });
    const auto unmount = [&] {
      laid.host.reset();
      tmpfs.reset();
    };
    if (tmpfs && !tmpfs->mounted) {
      unmount();
      GTEST_SKIP() << "no tmpfs may be mounted here";
    }
    EXPECT_FALSE(laid.host->services().writersFolder().usable());
    EXPECT_NE(laid.host->services().writersFolder().problem().find(row.logged), std::string::npos)
        << laid.host->services().writersFolder().problem();

    const Answer written = laid.writePicture("q.png");
    EXPECT_FALSE(written.ok());
    EXPECT_TRUE(laid.logged(row.logged));
    EXPECT_TRUE(namesIn(laid.temporary).empty());
    EXPECT_FALSE(fs::exists(laid.documents + "/q.png"));
    unmount();
  }
}

// The private folders are no one else's from their first moment, whatever the process's mask
// lets a new folder or file be; and so is a whole-file writer's temporary.
TEST(WritersFolders, ThePrivateFoldersAndAWholeFileWritersTemporaryArePrivateFromTheStart) {
  const mode_t mask = ::umask(0);
  {
    test_support::TempFolder root;
    fs::create_directory(root.path() + "/Documents");
    fs::create_directory(root.path() + "/tmp");
    std::string problem;
    const platform::WritersFolder folder =
        platform::WritersFolder::open(root.path() + "/tmp", root.path() + "/Documents", problem);
    ASSERT_TRUE(folder.usable()) << problem;
    struct stat status {};
    ASSERT_EQ(::stat((root.path() + "/tmp/plugin-writers").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat(folder.path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);

    const platform::NameSource old =
        platform::replaceNameSource([] { return std::string(".temporary"); });
    platform::FileReplacement replacement(root.path() + "/Documents/t.png");
    platform::replaceNameSource(old);
    ASSERT_TRUE(replacement.write(std::string_view("new")));
    ASSERT_EQ(::stat((root.path() + "/Documents/.temporary").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
  }
  ::umask(mask);
}

// The file that a writer puts in place takes the old file's owner, as a whole-file write does.
TEST(WritersFolders, AFilePutInPlaceTakesTheOldFilesOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can give a file another owner";
  test_support::TempFolder root;
  const std::string documents = root.path() + "/Documents";
  fs::create_directory(documents);
  fs::create_directory(root.path() + "/tmp");
  std::string problem;
  const platform::WritersFolder folder =
      platform::WritersFolder::open(root.path() + "/tmp", documents, problem);
  ASSERT_TRUE(folder.usable()) << problem;
  for (const bool moved : {true, false}) {
    SCOPED_TRACE(moved ? "moved in" : "written whole");
    const std::string target = documents + "/t.png";
    writeFile(target, "old");
    ASSERT_EQ(::chown(target.c_str(), 65534, 65533), 0);
    if (moved) {
      platform::PrivateFile file(folder, target);
      ASSERT_TRUE(platform::writeWholeFile(file.path(), bytesOf("new")));
      ASSERT_TRUE(file.moveIn());
    } else {
      ASSERT_TRUE(platform::writeWholeFile(target, bytesOf("new")));
    }
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, 65534u);
    EXPECT_EQ(status.st_gid, 65533u);
    EXPECT_EQ(contentOf(target), "new");
  }
}

// Refuses every confined lookup on the calling thread with `error`, as a sandbox may; false
// where the thread cannot be so filtered.
bool refuseConfinedLookups(int error) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_openat2, 0, 1),
      BPF_STMT(BPF_RET | BPF_K,
               SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A move whose confined lookup the system refuses, with whatever error, takes the walk part by
// part: into a folder that exists and into one that it makes.
TEST(WritersFolders, AMoveWhoseConfinedLookupIsRefusedWalksItsWay) {
  for (const int error : {EACCES, ENOSYS, EINVAL}) {
    for (const char* target : {"out/p.png", "new/deeper/p.png"}) {
      SCOPED_TRACE(std::string(std::strerror(error)) + ", " + target);
      test_support::TempFolder root;
      const std::string documents = root.path() + "/Documents";
      fs::create_directories(documents + "/out");
      fs::create_directory(root.path() + "/tmp");
      std::string problem;
      const platform::WritersFolder folder =
          platform::WritersFolder::open(root.path() + "/tmp", documents, problem);
      ASSERT_TRUE(folder.usable()) << problem;
      platform::PrivateFile file(folder, documents + "/" + target);
      ASSERT_TRUE(platform::writeWholeFile(file.path(), bytesOf("new")));
      const bool kernel = platform::confineLookupsByKernel(true);
      bool filtered = false, moved = false;
      // A thread of its own, which alone the filter binds.
      std::thread sandboxed([&] {
        filtered = refuseConfinedLookups(error);
        if (filtered) moved = file.moveIn();
      });
      sandboxed.join();
      platform::confineLookupsByKernel(kernel);
      ASSERT_TRUE(filtered) << "no filter could be set: " << std::strerror(errno);
      EXPECT_TRUE(moved);
      EXPECT_EQ(contentOf(documents + "/" + target), "new");
      EXPECT_TRUE(namesIn(folder.path()).empty());
    }
  }
}

// A confined lookup that keeps meeting a rename elsewhere (EAGAIN on every try) is the lookup's
// own answer, as a way out of Documents is: the move fails with the page's file as it was, and
// is not walked part by part, and the moves after it are still confined by the kernel.
TEST(WritersFolders, AMoveWhoseConfinedLookupKeepsMeetingRenamesFailsAndStaysConfined) {
  test_support::TempFolder root;
  const std::string documents = root.path() + "/Documents";
  fs::create_directories(documents + "/out");
  fs::create_directory(root.path() + "/tmp");
  writeFile(documents + "/out/p.png", "old");
  std::string problem;
  const platform::WritersFolder folder =
      platform::WritersFolder::open(root.path() + "/tmp", documents, problem);
  ASSERT_TRUE(folder.usable()) << problem;
  const bool kernel = platform::confineLookupsByKernel(true);
  bool filtered = false, moved = false;
  {
    platform::PrivateFile file(folder, documents + "/out/p.png");
    ASSERT_TRUE(platform::writeWholeFile(file.path(), bytesOf("new")));
    std::thread sandboxed([&] {
      filtered = refuseConfinedLookups(EAGAIN);
      if (filtered) moved = file.moveIn();
    });
    sandboxed.join();
  }
  const bool stillConfined = platform::confineLookupsByKernel(kernel);
  ASSERT_TRUE(filtered) << "no filter could be set: " << std::strerror(errno);
  EXPECT_FALSE(moved);
  EXPECT_TRUE(stillConfined) << "a lookup that kept moving turned the kernel's confinement off";
  EXPECT_EQ(contentOf(documents + "/out/p.png"), "old");
  EXPECT_TRUE(namesIn(folder.path()).empty());
}

// A move finds the page's folder again as it renames, from Documents: a folder swapped for a link
// out of Documents while the writer worked is not followed, and the move fails with nothing
// written outside; a link that stays inside Documents is followed, where the kernel confines the
// lookup, and refused where it cannot.
TEST(WritersFolders, AMoveFollowsNoLinkOutOfDocuments) {
  struct Row {
    const char* name;
    bool leadsOut, relative, kernel;
  };
  for (const Row& row : {Row{"a link out of Documents", true, false, true},
                         Row{"a relative link out of Documents", true, true, true},
                         Row{"a link inside it", false, false, true},
                         Row{"a relative link inside it", false, true, true},
                         Row{"a link out, walked", true, false, false},
                         Row{"a relative link out, walked", true, true, false},
                         Row{"a link inside, walked", false, false, false}}) {
    SCOPED_TRACE(row.name);
    const bool moves = !row.leadsOut && row.kernel;
    test_support::TempFolder root;
    const std::string documents = root.path() + "/Documents";
    const std::string outside = root.path() + "/outside";
    fs::create_directories(documents + "/inner");
    fs::create_directory(outside);
    fs::create_directory(root.path() + "/tmp");
    writeFile(documents + "/out/p.png", "old");
    writeFile(outside + "/p.png", "theirs");
    std::string problem;
    const platform::WritersFolder folder =
        platform::WritersFolder::open(root.path() + "/tmp", documents, problem);
    ASSERT_TRUE(folder.usable()) << problem;

    platform::PrivateFile file(folder, documents + "/out/p.png");
    ASSERT_TRUE(platform::writeWholeFile(file.path(), bytesOf("new")));
    fs::rename(documents + "/out", documents + "/moved");
    const std::string to = row.leadsOut ? outside : documents + "/inner";
    fs::create_directory_symlink(
        row.relative ? fs::path(to).lexically_relative(documents) : fs::path(to),
        documents + "/out");
    const bool kernel = platform::confineLookupsByKernel(row.kernel);
    EXPECT_EQ(file.moveIn(), moves);
    platform::confineLookupsByKernel(kernel);
    EXPECT_EQ(contentOf(outside + "/p.png"), "theirs");
    EXPECT_EQ(namesIn(outside), std::set<std::string>{"p.png"});
    EXPECT_EQ(contentOf(documents + "/inner/p.png"), moves ? "new" : "(none)");
    EXPECT_EQ(contentOf(documents + "/moved/p.png"), "old");
    EXPECT_TRUE(namesIn(folder.path()).empty());
  }
}

// The same for an image write of the page's: its folder swapped for a link out of Documents while
// the write waits its turn, the write fails and nothing is written outside.
TEST(WritersFolders, AnImageWriteIntoAFolderSwappedForALinkOutOfDocumentsFails) {
  TestHost host;
  test_support::TempFolder outside;
  const std::string q = host.documents() + "/out/q.png";
  writeFile(q, "old");
  platform::PathHold other = holdOf(q);
  const std::string image = host.storePicture(testPicture(6, 4));
  host.call("qafImageWriteToFile", writeArguments(image, "out/q.png"), "write");
  host.settle();
  fs::rename(host.documents() + "/out", host.documents() + "/moved");
  fs::create_directory_symlink(outside.path(), host.documents() + "/out");
  other.release();
  host.settle();
  ASSERT_EQ(host.answersFor("write").size(), 1u);
  EXPECT_FALSE(host.answersFor("write")[0].ok());
  EXPECT_TRUE(namesIn(outside.path()).empty());
  EXPECT_EQ(contentOf(host.documents() + "/moved/q.png"), "old");
  EXPECT_TRUE(namesIn(host.writersFolder()).empty());
}

// No page path reaches a private name, also where the temporary folder lies below a folder that
// the page may name (the folder that "/private/var" names, as on a device): not by a file URL, nor
// as a project provider's folder; the same folder's other files are reached.
TEST(WritersFolders, NoPagePathReachesAPrivateName) {
  LaidOutHost laid;
  TestHost& host = *laid.host;
  const platform::EncodedBytes png = standin::encodePngBytes(testPicture(6, 4));
  platform::PrivateFile privateFile(host.services().writersFolder(), laid.documents + "/p.png");
  ASSERT_TRUE(platform::writeWholeFile(privateFile.path(), png));
  ASSERT_TRUE(platform::writeWholeFile(laid.documents + "/p.png", png));
  const std::string privateName = privateFile.path().substr(laid.container.path().size());

  EXPECT_TRUE(host.answer("qafGetImageFromFilePath", R"(["file:///var/Documents/p.png"])").ok());
  const Answer imported =
      host.answer("qafGetImageFromFilePath", "[\"file:///var" + privateName + "\"]");
  EXPECT_FALSE(imported.ok());
  EXPECT_EQ(imported.message, host::Value(kUnableToGenerate));

  for (const char* provider : {"qagLocalProjectProvider", "qagBundleCacheProvider"}) {
    SCOPED_TRACE(provider);
    EXPECT_TRUE(host.answer(provider, "[\"" + laid.documents + "/projects\"]").ok());
    for (const std::string& path : {host.writersFolder(), laid.temporary + "/plugin-writers"}) {
      const Answer refused = host.answer(provider, "[\"" + path + "\"]");
      EXPECT_FALSE(refused.ok()) << path;
      EXPECT_EQ(refused.message, host::Value(kParametersIncorrect)) << path;
    }
  }
  EXPECT_TRUE(privateFile.written());
}

}  // namespace
}  // namespace webshell::testing
