// A file that a write replaces stays as private as it was from the write's first step: no name in
// its folder grants more than the old file did, the new file takes the old one's attributes and is
// written through one descriptor, and a writer killed in mid-write leaves nothing beside it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <linux/openat2.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <tuple>

#include "tests/engine/api/api_test_support.h"
#include "tests/engine/api/files/file_call_steps.h"

namespace eqpx {
namespace {

namespace fs = std::filesystem;
using namespace test_support;
using namespace stepping;

constexpr const char* kAccessList = "system.posix_acl_access";
constexpr const char* kNote = "user.note";
constexpr rlim_t kFileSizeLimit = 64 << 10;

// Entries of an access list, as the kernel stores them.
enum : uint16_t { kOwner = 0x01, kUser = 0x02, kOwningGroup = 0x04, kMask = 0x10, kOthers = 0x20 };
constexpr uint32_t kNoId = 0xFFFFFFFF;
constexpr uint32_t kOtherUser = 4321;

using ListEntry = std::tuple<uint16_t, uint16_t, uint32_t>;  // Tag, permissions, id.

std::string access_list(std::initializer_list<ListEntry> entries) {
  std::string bytes;
  const auto put = [&](auto value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
  };
  put(uint32_t{2});  // The format's version.
  for (const auto& [tag, permissions, id] : entries) {
    put(tag);
    put(permissions);
    put(id);
  }
  return bytes;
}

// Read and write for the owner and one other user, nothing for the owning group: mode 0660, the
// group bits showing the mask.
const std::string kOneUsersList = access_list({{kOwner, 6, kNoId},
                                               {kUser, 6, kOtherUser},
                                               {kOwningGroup, 0, kNoId},
                                               {kMask, 6, kNoId},
                                               {kOthers, 0, kNoId}});

std::optional<std::string> attribute(const std::string& path, const char* name) {
  std::string value(4096, '\0');
  const ssize_t size = lgetxattr(path.c_str(), name, value.data(), value.size());
  if (size < 0) return std::nullopt;
  value.resize(size);
  return value;
}

struct Access {
  mode_t mode = 0;
  std::optional<std::string> list;
  bool operator==(const Access&) const = default;
  friend void PrintTo(const Access& access, std::ostream* out) {
    *out << "mode " << std::oct << access.mode << std::dec << (access.list ? " and a list" : "");
  }
};

Access access_of(const std::string& path) {
  struct stat facts {};
  if (lstat(path.c_str(), &facts) != 0) return {};
  return {facts.st_mode & 07777, attribute(path, kAccessList)};
}

// Grants nobody what `old` withholds: no bits beyond the old mode, and what the file gives others
// than its owner, only as the old file's access list gives it.
bool no_wider(const Access& file, const Access& old) {
  if ((file.mode & ~old.mode) != 0) return false;
  return (file.mode & 077) == 0 || file.list == old.list;
}

bool is_open(int number) {
#ifdef SYS_open
  if (number == SYS_open || number == SYS_creat) return true;
#endif
  return number == SYS_openat || number == SYS_openat2;
}

uint64_t open_flags(const FileCall& call) {
#ifdef SYS_open
  if (call.number == SYS_open) return call.args[1];
  if (call.number == SYS_creat) return O_CREAT | O_WRONLY | O_TRUNC;
#endif
  if (call.number == SYS_openat2) return reinterpret_cast<const open_how*>(call.args[2])->flags;
  return call.args[2];
}

bool is_rename(int number) {
#ifdef SYS_rename
  if (number == SYS_rename) return true;
#endif
  return number == SYS_renameat || number == SYS_renameat2;
}

// What the writer did, step by step.
struct Steps {
  int status = 1;
  int error = 0;  // errno after the write.
  int calls = 0;
  int writable_opens = 0;
  int with_a_second_name = 0;  // Steps at which the folder held a name besides the target's.
};

class ReplacedFiles : public ApiTest {
 protected:
  enum class Temporary { kUnnamed, kNamed };

  const std::string target_ = path_of("page");

  ReplacedFiles() { fs::create_directories(path_of("made")); }

  static int write(const std::string& path, int type, const Image& image) {
    return EQPX_WriteImageToFile(path.c_str(), type, 90, nullptr, image.record());
  }

  // What a write of `image` makes where no file was.
  std::string expected(int type, const Image& image) const {
    const std::string path = path_of("made/expected");
    EXPECT_EQ(write(path, type, image), 0);
    return read_file(path);
  }

  // Over what an earlier case left, which may refuse to be written.
  void make_old(int type, mode_t mode) const {
    if (fs::exists(target_)) {
      ASSERT_EQ(chmod(target_.c_str(), 0600), 0);
    }
    ASSERT_EQ(write(target_, type, random_image({37, 26, 8, 1, 300, 300})), 0);
    ASSERT_EQ(chmod(target_.c_str(), mode), 0);
  }

  void expect_attribute_kept(const char* name, const std::string& value, mode_t mode);

  std::set<std::string> names() const {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(path_of(""))) {
      found.insert(entry.path().filename());
    }
    return found;
  }

  // Writes over the target, stopped before each of its file calls, and checks at each stop that
  // no file in the folder grants more than `old`. A named temporary is forced by refusing the
  // file without a name, as a file system without it does. `also` sees each call too, and may
  // fail it with an error number. Nothing when the kernel stops no thread so.
  std::optional<Steps> replace_stepwise(int type, const Image& image, const Access& old,
                                        Temporary temporary,
                                        const std::function<int(const FileCall&)>& also = {}) {
    Steps steps;
    const std::optional<int> calls = run_stopping_at_file_calls(
        [&] {
          steps.status = write(target_, type, image);
          steps.error = errno;
        },
        [&](const FileCall& call) {
          if (is_open(call.number)) {
            const uint64_t flags = open_flags(call);
            if ((flags & O_TMPFILE) == O_TMPFILE && temporary == Temporary::kNamed) {
              return EOPNOTSUPP;
            }
            steps.writable_opens += (flags & (O_WRONLY | O_RDWR)) != 0;
          }
          for (const auto& entry : fs::directory_iterator(path_of(""))) {
            if (entry.is_directory()) continue;
            const Access access = access_of(entry.path());
            EXPECT_TRUE(no_wider(access, old))
                << entry.path().filename() << " has mode " << std::oct << access.mode
                << (access.list ? " and an access list" : "") << " before call " << std::dec
                << call.number;
            steps.with_a_second_name += entry.path().filename() != "page";
          }
          return also ? also(call) : 0;
        });
    if (!calls) return std::nullopt;
    steps.calls = *calls;
    return steps;
  }
};

constexpr const char* kNoStops =
    "the kernel will not stop a thread's file calls here: the writer's steps are not checked";

TEST_F(ReplacedFiles, NoNameGrantsMoreThanTheOldFileAtAnyStep) {
  const Image image = random_image({90, 70, 24, 3, 300, 300});
  for (const int type : {EQPX_FILE_PNG, EQPX_FILE_JPEG, EQPX_FILE_TIFF}) {
    const std::string bytes = expected(type, image);
    for (const mode_t mode : {0600, 0640, 0400}) {
      // Only the superuser may write over a file that refuses writes; anyone else is refused, as
      // FailedWrites tells.
      if (mode == 0400 && geteuid() != 0) continue;
      for (const Temporary temporary : {Temporary::kUnnamed, Temporary::kNamed}) {
        SCOPED_TRACE(testing::Message() << "type " << type << ", mode " << std::oct << mode
                                        << (temporary == Temporary::kNamed ? ", named" : ""));
        make_old(type, mode);
        const Access old = access_of(target_);
        const std::optional<Steps> steps = replace_stepwise(type, image, old, temporary);
        if (!steps) GTEST_SKIP() << kNoStops;
        EXPECT_EQ(steps->status, 0);
        // The new file is opened once, and written through that descriptor alone.
        EXPECT_EQ(steps->writable_opens, 1);
        EXPECT_TRUE(read_file(target_) == bytes);
        EXPECT_EQ(access_of(target_), old);
        EXPECT_EQ(names(), (std::set<std::string>{"page", "made"}));
      }
    }
  }
}

// Over a file with `name` set to `value`, a write through either kind of temporary keeps it, and
// grants nobody more at any step. Skipped where the file system refuses the attribute.
void ReplacedFiles::expect_attribute_kept(const char* name, const std::string& value, mode_t mode) {
  const Image image = random_image({90, 70, 8, 1, 300, 300});
  const std::string bytes = expected(EQPX_FILE_PNG, image);
  for (const Temporary temporary : {Temporary::kUnnamed, Temporary::kNamed}) {
    SCOPED_TRACE(temporary == Temporary::kNamed ? "named" : "unnamed");
    make_old(EQPX_FILE_PNG, 0640);
    if (setxattr(target_.c_str(), name, value.data(), value.size(), 0) != 0) {
      GTEST_SKIP() << "this file system refuses " << name;
    }
    const Access old = access_of(target_);
    ASSERT_EQ(old.mode, mode);
    const std::optional<Steps> steps = replace_stepwise(EQPX_FILE_PNG, image, old, temporary);
    if (!steps) GTEST_SKIP() << kNoStops;
    EXPECT_EQ(steps->status, 0);
    EXPECT_TRUE(read_file(target_) == bytes);
    EXPECT_EQ(access_of(target_), old);
    EXPECT_EQ(attribute(target_, name), value);
    EXPECT_EQ(names(), (std::set<std::string>{"page", "made"}));
    fs::remove(target_);
  }
}

TEST_F(ReplacedFiles, KeepTheOldFilesAttributes) {
  expect_attribute_kept(kNote, "scanned at the front desk", 0640);
}

// The owning group is kept from reading as the list has it, not given the mask's bits.
TEST_F(ReplacedFiles, KeepTheOldFilesAccessList) {
  expect_attribute_kept(kAccessList, kOneUsersList, 0660);
}

// A list that the folder gives its new files is not one that the old file had.
TEST_F(ReplacedFiles, TakeNoAccessListFromTheFolder) {
  const std::string folder = path_of("");
  if (setxattr(folder.c_str(), "system.posix_acl_default", kOneUsersList.data(),
               kOneUsersList.size(), 0) != 0) {
    GTEST_SKIP() << "this file system keeps no access lists";
  }
  make_old(EQPX_FILE_PNG, 0640);
  ASSERT_EQ(removexattr(target_.c_str(), kAccessList), 0);
  ASSERT_EQ(chmod(target_.c_str(), 0640), 0);
  const Access old = access_of(target_);
  ASSERT_EQ(write(target_, EQPX_FILE_PNG, random_image({90, 70, 8, 1, 300, 300})), 0);
  EXPECT_EQ(access_of(target_), old);
}

TEST_F(ReplacedFiles, AWriterKilledInMidWriteLeavesNothing) {
  const int probe = open(path_of("").c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (probe < 0) {
    GTEST_SKIP() << "this file system makes no file without a name: a writer killed here leaves "
                    "its temporary file";
  }
  close(probe);
  make_old(EQPX_FILE_PNG, 0600);
  const std::string old_bytes = read_file(target_);
  const std::set<std::string> before = names();
  // Noise, so that its PNG outgrows the limit.
  const Image large = random_image({512, 512, 8, 1, 300, 300});

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit no_core{0, 0};
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = kFileSizeLimit;
    setrlimit(RLIMIT_CORE, &no_core);
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_DFL);
    _exit(write(target_, EQPX_FILE_PNG, large) == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself with " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(names(), before);
  EXPECT_TRUE(read_file(target_) == old_bytes);
  EXPECT_EQ(access_of(target_).mode, 0600u);
}

// No call links a file over a name that stands: a writer killed after its new file got a passing
// name and before the rename leaves it beside the old file, under the one pattern that eqpx.h
// gives hosts to clear.
TEST_F(ReplacedFiles, AWriterKilledBeforeItsRenameLeavesOnlyAHiddenPartFile) {
  const Image image = random_image({90, 70, 8, 1, 300, 300});
  const std::string bytes = expected(EQPX_FILE_PNG, image);
  for (const Temporary temporary : {Temporary::kUnnamed, Temporary::kNamed}) {
    SCOPED_TRACE(temporary == Temporary::kNamed ? "named" : "unnamed");
    make_old(EQPX_FILE_PNG, 0640);
    const std::string old_bytes = read_file(target_);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const std::optional<int> calls = run_stopping_at_file_calls(
          [&] { write(target_, EQPX_FILE_PNG, image); },
          [&](const FileCall& call) {
            if (is_rename(call.number)) _exit(0);  // As a kill would end it.
            const bool unnamed =
                is_open(call.number) && (open_flags(call) & O_TMPFILE) == O_TMPFILE;
            return unnamed && temporary == Temporary::kNamed ? EOPNOTSUPP : 0;
          });
      _exit(calls ? 1 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << kNoStops;
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the writer made no rename";
    EXPECT_TRUE(read_file(target_) == old_bytes);
    std::vector<std::string> left;
    for (const std::string& name : names()) {
      if (name != "page" && name != "made") left.push_back(name);
    }
    ASSERT_THAT(left, testing::ElementsAre(testing::MatchesRegex("\\.[0-9a-f]{16}\\.part")));
    EXPECT_TRUE(read_file(path_of(left.front())) == bytes);
    EXPECT_EQ(access_of(path_of(left.front())), access_of(target_));
    fs::remove(path_of(left.front()));
  }
}

TEST_F(ReplacedFiles, ReachTheDiskBeforeTheyTakeTheNameAndTheFolderAfter) {
  const Image image = random_image({90, 70, 8, 1, 300, 300});
  for (const Temporary temporary : {Temporary::kUnnamed, Temporary::kNamed}) {
    SCOPED_TRACE(temporary == Temporary::kNamed ? "named" : "unnamed");
    make_old(EQPX_FILE_PNG, 0640);
    std::vector<std::pair<std::string, ino_t>> seen;  // What happened, and to which file.
    const auto note = [&](const FileCall& call) {
      if (call.number == SYS_fdatasync || call.number == SYS_fsync) {
        struct stat facts {};
        fstat(static_cast<int>(call.args[0]), &facts);
        seen.emplace_back(S_ISDIR(facts.st_mode) ? "folder flushed" : "file flushed", facts.st_ino);
      } else if (is_rename(call.number) || call.number == SYS_linkat) {
        seen.emplace_back(is_rename(call.number) ? "renamed" : "linked", 0);
      }
      return 0;
    };
    const std::optional<Steps> steps =
        replace_stepwise(EQPX_FILE_PNG, image, access_of(target_), temporary, note);
    if (!steps) GTEST_SKIP() << kNoStops;
    EXPECT_EQ(steps->status, 0);
    struct stat file {};
    struct stat folder {};
    ASSERT_TRUE(stat(target_.c_str(), &file) == 0 && stat(path_of("").c_str(), &folder) == 0);
    std::vector<std::pair<std::string, ino_t>> expected = {{"file flushed", file.st_ino}};
    if (temporary == Temporary::kUnnamed) expected.emplace_back("linked", 0);
    expected.emplace_back("renamed", 0);
    expected.emplace_back("folder flushed", folder.st_ino);
    EXPECT_EQ(seen, expected);
  }
}

TEST_F(ReplacedFiles, FurtherHardLinksShareTheNewImage) {
  const Image image = random_image({60, 40, 8, 1, 300, 300});
  for (const int type : {EQPX_FILE_PNG, EQPX_FILE_TIFF}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    const std::string bytes = expected(type, image);
    make_old(type, 0640);
    const std::string other = path_of("other");
    ASSERT_EQ(link(target_.c_str(), other.c_str()), 0);
    ASSERT_EQ(write(target_, type, image), 0);
    struct stat facts {};
    struct stat other_facts {};
    ASSERT_EQ(stat(target_.c_str(), &facts), 0);
    ASSERT_EQ(stat(other.c_str(), &other_facts), 0);
    EXPECT_EQ(facts.st_ino, other_facts.st_ino);
    EXPECT_TRUE(read_file(other) == bytes);
    fs::remove(target_);
    fs::remove(other);
  }
}

// The old file stays, and `errno` holds the reason of the call that failed.
TEST_F(ReplacedFiles, AFailedFlushOrRenameIsAFailedWrite) {
  const Image image = random_image({60, 40, 8, 1, 300, 300});
  const std::string aside = path_of("aside");
  for (const bool flush : {true, false}) {
    for (const Temporary temporary : {Temporary::kUnnamed, Temporary::kNamed}) {
      SCOPED_TRACE(testing::Message() << (flush ? "flush" : "rename")
                                      << (temporary == Temporary::kNamed ? ", named" : ""));
      make_old(EQPX_FILE_PNG, 0640);
      const std::string old_bytes = read_file(target_);
      int renames = 0;
      // The new file's flush fails as a device error fails it. Or a folder that is not empty takes
      // the target's name just before the new file would.
      const auto block = [&](const FileCall& call) {
        if (flush) return call.number == SYS_fdatasync ? EIO : 0;
        if (!is_rename(call.number) || renames++ > 0) return 0;
        fs::rename(target_, aside);
        fs::create_directory(target_);
        write_file("page/inside", "kept");
        return 0;
      };
      const std::optional<Steps> steps =
          replace_stepwise(EQPX_FILE_PNG, image, access_of(target_), temporary, block);
      if (!steps) GTEST_SKIP() << kNoStops;
      EXPECT_EQ(steps->status, -11);
      EXPECT_EQ(steps->error, flush ? EIO : EISDIR) << std::strerror(steps->error);
      if (flush) {
        EXPECT_EQ(names(), (std::set<std::string>{"page", "made"}));
        EXPECT_TRUE(read_file(target_) == old_bytes);
        continue;
      }
      EXPECT_EQ(renames, 1);
      EXPECT_EQ(names(), (std::set<std::string>{"page", "aside", "made"}));
      EXPECT_TRUE(read_file(aside) == old_bytes);
      fs::remove_all(target_);
      fs::remove(aside);
    }
  }
}

}  // namespace
}  // namespace eqpx
