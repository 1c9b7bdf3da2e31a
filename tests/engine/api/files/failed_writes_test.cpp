// Image writes that fail leave the file that was there; those that succeed replace it whole, as the
// file it was: its mode, its owner, and the links and special files that lead to it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <thread>
#include <vector>

#include "engine/api/files/byte_io.h"
#include "engine/core/memory.h"
#include "tests/engine/api/api_test_support.h"
#include "tests/engine/api/files/file_call_steps.h"
#include "tests/engine/api/files/file_size_limit.h"
#include "tests/support/refused_call.h"
#include "tests/support/system_call_steps.h"

namespace eqpx {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

constexpr mode_t kOldMode = 0640;
constexpr rlim_t kFileSizeLimit = 64 << 10;

mode_t mode_of(const std::string& path) {
  struct stat facts {};
  return stat(path.c_str(), &facts) == 0 ? facts.st_mode & 07777 : 0;
}

int pages_of(const std::string& path) {
  int count = 0;
  return EQPX_GetNumImages(path.c_str(), &count) == 0 ? count : -1;
}

// Small, so that every format fits it into a pipe's buffer.
Image small_image() { return random_image({37, 26, 8, 1, 300, 300}); }

class FailedWrites : public ApiTest {
 protected:
  enum class Failure { kRefusedByEncoder, kFileCannotGrow };
  enum class Call { kWrite, kAppend };
  enum class InPlace { kSecondName, kReadOnlyFolder };

  const std::string target_ = path_of("old");
  const std::string link_ = path_of("link");

  static int call(Call call, const std::string& path, int type, ImageView image) {
    const auto write = call == Call::kWrite ? EQPX_WriteImageToFile : EQPX_AppendImageToFile;
    return write(path.c_str(), type, 90, "Metadata Version 1.0:\nMake: Maker\n", image.record());
  }

  // The file as the case finds it: a page, or two for an append, with a mode of its own.
  void make_old_file(Call kind, int type) const {
    ASSERT_EQ(EQPX_WriteImageToFile(target_.c_str(), type, 90, nullptr, small_image().record()), 0);
    if (kind == Call::kAppend) {
      ASSERT_EQ(call(kind, target_, type, small_image()), 0);
    }
    ASSERT_EQ(chmod(target_.c_str(), kOldMode), 0);
  }

  void expect_in_place_writes(InPlace setup) const;

  std::set<std::string> names_in_folder() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_of(""))) {
      names.insert(entry.path().filename());
    }
    return names;
  }
};

TEST_F(FailedWrites, LeaveTheOldFileOrNothing) {
  using enum Failure;
  using enum Call;
  const struct {
    int type;
    Call call;
    std::vector<Failure> failures;
  } cases[] = {
      {EQPX_FILE_BMP, kWrite, {kFileCannotGrow}},
      {EQPX_FILE_JPEG, kWrite, {kRefusedByEncoder, kFileCannotGrow}},
      {EQPX_FILE_TIFF, kWrite, {kRefusedByEncoder, kFileCannotGrow}},
      {EQPX_FILE_TIFF, kAppend, {kRefusedByEncoder, kFileCannotGrow}},
      {EQPX_FILE_PNM, kWrite, {kFileCannotGrow}},
      {EQPX_FILE_PNG, kWrite, {kFileCannotGrow}},
  };
  // Wider than JPEG goes; noise, so that no format packs it below the limit.
  const Image too_wide = make_image({70'000, 2, 8, 1, 300, 300}, 128);
  const Image too_large = random_image({512, 512, 8, 1, 300, 300});

  for (const auto& [type, kind, failures] : cases) {
    for (const Failure failure : failures) {
      for (const bool existing : {true, false}) {
        for (const bool through_link : {false, true}) {
          SCOPED_TRACE(testing::Message()
                       << "type " << type << (kind == kAppend ? ", append" : ", write")
                       << (failure == kRefusedByEncoder ? ", refused" : ", cannot grow")
                       << (existing ? ", over a file" : ", no file")
                       << (through_link ? ", through a link" : ""));
          fs::remove_all(path_of(""));
          fs::create_directories(path_of(""));
          if (existing) make_old_file(kind, type);
          if (through_link) fs::create_symlink("old", link_);
          const std::string old_bytes = existing ? read_file(target_) : "";
          const int old_pages = existing ? pages_of(target_) : 0;
          const std::set<std::string> names = names_in_folder();

          int status = 0;
          if (failure == kRefusedByEncoder) {
            status = call(kind, through_link ? link_ : target_, type, too_wide);
          } else {
            const FileSizeLimit limit(kFileSizeLimit);
            status = call(kind, through_link ? link_ : target_, type, too_large);
          }

          EXPECT_EQ(status, -11);
          // A size limit, and a format that cannot hold the image.
          EXPECT_EQ(errno, EFBIG);
          EXPECT_EQ(names_in_folder(), names);
          EXPECT_EQ(fs::is_symlink(link_), through_link);
          if (!existing) continue;
          const std::string bytes = read_file(target_);
          EXPECT_TRUE(bytes == old_bytes) << bytes.size() << " bytes, not " << old_bytes.size();
          EXPECT_EQ(mode_of(target_), kOldMode);
          EXPECT_EQ(pages_of(target_), old_pages);
        }
      }
    }
  }
}

// Runs `work` on a thread of its own on which `call` fails with `error`, as a file system that
// lacks the call answers it; false, with nothing run, where the kernel filters no calls.
bool run_with_call_refused(unsigned call, unsigned error, const std::function<void()>& work) {
  bool filtered = false;
  std::thread([&] {
    filtered = refuse_call(call, error) == 0;
    if (filtered) work();
  }).join();
  return filtered;
}

// Over a second name or in a read-only folder, a write is made in place, over an old file shorter
// than the new content and over one longer. Each write that fails, under a size limit inside both,
// past the old end or one byte short of the new content, or refused by the encoder, leaves the
// exact old bytes under every name; one that succeeds leaves the new ones, cut to their length.
void FailedWrites::expect_in_place_writes(InPlace setup) const {
  const Image larger = random_image({300, 300, 8, 1, 300, 300}, 2);
  const Image too_wide = make_image({70'000, 2, 8, 1, 300, 300}, 128);
  const Image smaller = small_image();
  const struct {
    const char* what;
    Image image;
  } old_files[] = {
      {"a shorter old file", random_image({120, 90, 8, 1, 300, 300})},
      {"a longer old file", random_image({400, 300, 8, 1, 300, 300}, 3)},
  };
  const std::string folder = path_of("folder");
  const std::string target = folder + "/old";
  const std::string second_name = path_of("second name");
  for (const int type : {EQPX_FILE_PNG, EQPX_FILE_JPEG, EQPX_FILE_TIFF}) {
    for (const auto& [what, old_image] : old_files) {
      SCOPED_TRACE(testing::Message()
                   << "type " << type << ", " << what
                   << (setup == InPlace::kSecondName ? ", a second name" : ", a read-only folder"));
      fs::remove_all(folder);
      fs::remove(second_name);
      fs::create_directories(folder);
      const auto encoded = [&](const Image& image) {
        const std::string path = path_of("encoded");
        EXPECT_EQ(EQPX_WriteImageToFile(path.c_str(), type, 90, nullptr, image.record()), 0);
        const std::string bytes = read_file(path);
        fs::remove(path);
        return bytes;
      };
      const std::string larger_bytes = encoded(larger);
      const std::string smaller_bytes = encoded(smaller);
      ASSERT_EQ(EQPX_WriteImageToFile(target.c_str(), type, 90, nullptr, old_image.record()), 0);
      const std::string old_bytes = read_file(target);
      ASSERT_LT(smaller_bytes.size(), std::min(old_bytes.size(), larger_bytes.size()));
      if (setup == InPlace::kSecondName) fs::create_hard_link(target, second_name);
      if (setup == InPlace::kReadOnlyFolder) {
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
      }

      const auto expect_in_place = [&](const std::string& bytes) {
        EXPECT_TRUE(read_file(target) == bytes) << read_file(target).size() << " bytes";
        if (setup == InPlace::kSecondName) {
          EXPECT_TRUE(read_file(second_name) == bytes);
        }
      };
      std::vector<rlim_t> limits = {std::min(old_bytes.size(), larger_bytes.size()) / 2,
                                    larger_bytes.size() - 1};
      if (old_bytes.size() < larger_bytes.size()) {
        limits.push_back((old_bytes.size() + larger_bytes.size()) / 2);
      }
      for (const rlim_t limit : limits) {
        SCOPED_TRACE(testing::Message() << "limit " << limit);
        const FileSizeLimit no_further(limit);
        EXPECT_EQ(call(Call::kWrite, target, type, larger), -11);
        EXPECT_EQ(errno, EFBIG) << std::strerror(errno);
        expect_in_place(old_bytes);
      }
      if (type != EQPX_FILE_PNG) {
        EXPECT_EQ(call(Call::kWrite, target, type, too_wide), -11);
        EXPECT_EQ(errno, EFBIG);
        expect_in_place(old_bytes);
      }
      {
        // The boundary: a content exactly as long as the limit allows.
        const FileSizeLimit exactly(larger_bytes.size());
        EXPECT_EQ(EQPX_WriteImageToFile(target.c_str(), type, 90, nullptr, larger.record()), 0);
      }
      expect_in_place(larger_bytes);
      // A shorter file is cut to its length.
      EXPECT_EQ(EQPX_WriteImageToFile(target.c_str(), type, 90, nullptr, smaller.record()), 0);
      expect_in_place(smaller_bytes);
      ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    }
  }
}

TEST_F(FailedWrites, FilesWrittenInPlaceKeepTheOldBytesUntilTheNewOnesFit) {
  expect_in_place_writes(InPlace::kSecondName);
}

TEST_F(FailedWrites, FilesInAReadOnlyFolderKeepTheOldBytesUntilTheNewOnesFit) {
  if (geteuid() == 0) GTEST_SKIP() << "a read-only folder restricts nothing for the superuser";
  expect_in_place_writes(InPlace::kReadOnlyFolder);
}

// As where the file system reserves no room for a file: the call is not there, or not for this
// file system.
TEST_F(FailedWrites, FilesWrittenInPlaceKeepTheOldBytesWhereNoRoomCanBeReserved) {
  for (const unsigned reason : {EOPNOTSUPP, ENOSYS}) {
    SCOPED_TRACE(std::strerror(reason));
    if (!run_with_call_refused(SYS_fallocate, reason,
                               [&] { expect_in_place_writes(InPlace::kSecondName); })) {
      GTEST_SKIP() << "the kernel filters no system calls here: writes without a reservation not "
                      "tested";
    }
  }
}

// The new content is gathered in memory, and the old bytes are kept there: where
// either does not fit, the write fails before any old byte changes, with room reserved or not.
TEST_F(FailedWrites, FilesWrittenInPlaceKeepTheOldBytesWhenMemoryRunsOut) {
  const std::string old_bytes(50'000, 'o');
  const struct {
    const char* what;
    size_t new_size;
  } cases[] = {
      {"the new content does not fit", 1 << 20},
      // It fits, and a copy of the old bytes does not fit beside it.
      {"the old bytes do not fit", 40'000},
  };
  const std::string target = path_of("old");
  const std::string second_name = path_of("second name");
  const auto expect_untouched = [&] {
    for (const auto& [what, new_size] : cases) {
      SCOPED_TRACE(what);
      write_file("old", old_bytes);
      fs::remove(second_name);
      fs::create_hard_link(target, second_name);
      {
        std::vector<std::max_align_t> memory((64 << 10) / sizeof(std::max_align_t));
        const struct Pool {
          explicit Pool(std::span<std::max_align_t> memory) {
            pool_install(memory.data(), memory.size_bytes());
          }
          ~Pool() { pool_uninstall(); }
        } pool(memory);
        ByteSink sink(target.c_str());
        ASSERT_TRUE(sink.open());
        sink.write(bytes_of("new"));
        sink.write(bytes_of(std::string(new_size - 3, 'n')));
        EXPECT_EQ(sink.close(), Status::kImageWrite);
        EXPECT_EQ(sink.failure_reason(), ENOMEM);
      }
      EXPECT_TRUE(read_file(target) == old_bytes);
      EXPECT_TRUE(read_file(second_name) == old_bytes);
    }
  };
  {
    SCOPED_TRACE("room reserved");
    expect_untouched();
  }
  SCOPED_TRACE("no room reserved");
  if (!run_with_call_refused(SYS_fallocate, ENOSYS, expect_untouched)) {
    GTEST_SKIP() << "the kernel filters no system calls here: writes without a reservation not "
                    "tested";
  }
}

// A call that a signal interrupts is made again, a few times; one that fails after some old bytes
// changed (an error of the device) has them put back, also through a signal. Each count of
// interruptions is of one call's in a row.
TEST_F(FailedWrites, SignalsAndFailuresPartWayLeaveTheOldBytesOrTheNewOnes) {
  using stepping::FailedCalls;
  using stepping::kEveryTime;
  enum class Setup { kInPlace, kReplaced };
  const struct {
    const char* what;
    Setup setup;
    std::vector<FailedCalls> failed;
    int error;  // 0 where the write succeeds.
  } cases[] = {
      {"a read interrupted once", Setup::kInPlace, {{SYS_pread64, 1, 1, EINTR}}, 0},
      {"a reservation interrupted once", Setup::kInPlace, {{SYS_fallocate, 1, 1, EINTR}}, 0},
      {"a write interrupted once", Setup::kInPlace, {{SYS_pwrite64, 1, 1, EINTR}}, 0},
      {"a cut interrupted once", Setup::kInPlace, {{SYS_ftruncate, 1, 1, EINTR}}, 0},
      {"reads interrupted every time",
       Setup::kInPlace,
       {{SYS_pread64, 1, kEveryTime, EINTR}},
       EINTR},
      {"reservations interrupted every time",
       Setup::kInPlace,
       {{SYS_fallocate, 1, kEveryTime, EINTR}},
       EINTR},
      {"writes interrupted every time",
       Setup::kInPlace,
       {{SYS_pwrite64, 1, kEveryTime, EINTR}},
       EINTR},
      {"cuts interrupted every time",
       Setup::kInPlace,
       {{SYS_ftruncate, 1, kEveryTime, EINTR}},
       EINTR},
      // A refusal other than "no room can be reserved here" refuses the write.
      {"a reservation refused for want of room",
       Setup::kInPlace,
       {{SYS_fallocate, 1, 1, ENOSPC}},
       ENOSPC},
      // After the new bytes are written over the old ones.
      {"the cut failing", Setup::kInPlace, {{SYS_ftruncate, 1, 1, EIO}}, EIO},
      {"the put-back interrupted once",
       Setup::kInPlace,
       {{SYS_ftruncate, 1, 1, EIO}, {SYS_pwrite64, 2, 1, EINTR}},
       EIO},
      {"the put-back's cut interrupted 10 times after a write interrupted 10 times",
       Setup::kInPlace,
       {{SYS_pwrite64, 1, 10, EINTR}, {SYS_ftruncate, 1, 1, EIO}, {SYS_ftruncate, 2, 10, EINTR}},
       EIO},
      // The new bytes are flushed before the write succeeds: a flush that fails puts them back.
      {"the flush failing", Setup::kInPlace, {{SYS_fdatasync, 1, 1, EIO}}, EIO},
      {"a flush interrupted once", Setup::kInPlace, {{SYS_fdatasync, 1, 1, EINTR}}, 0},
      {"flushes interrupted every time",
       Setup::kInPlace,
       {{SYS_fdatasync, 1, kEveryTime, EINTR}},
       EINTR},
      {"a write of the new file interrupted once", Setup::kReplaced, {{SYS_write, 1, 1, EINTR}}, 0},
      {"its flush interrupted once", Setup::kReplaced, {{SYS_fdatasync, 1, 1, EINTR}}, 0},
      {"writes of the new file interrupted every time",
       Setup::kReplaced,
       {{SYS_write, 1, kEveryTime, EINTR}},
       EINTR},
      {"its flushes interrupted every time",
       Setup::kReplaced,
       {{SYS_fdatasync, 1, kEveryTime, EINTR}},
       EINTR},
  };
  // Longer than the new bytes, so that the new ones are cut to their length.
  const Image old_image = random_image({400, 300, 8, 1, 300, 300}, 3);
  const Image new_image = random_image({300, 300, 8, 1, 300, 300}, 2);
  const std::string second_name = path_of("second name");
  ASSERT_EQ(
      EQPX_WriteImageToFile(path_of("new").c_str(), EQPX_FILE_PNG, 90, nullptr, new_image.record()),
      0);
  const std::string new_bytes = read_file(path_of("new"));

  for (const bool reserved : {true, false}) {
    for (const auto& [what, setup, failed, error] : cases) {
      // Where no room is reserved, no reservation is interrupted.
      if (!reserved && (setup == Setup::kReplaced || failed.front().number == SYS_fallocate)) {
        continue;
      }
      SCOPED_TRACE(testing::Message() << what << (reserved ? "" : ", no room reserved"));
      ASSERT_EQ(
          EQPX_WriteImageToFile(target_.c_str(), EQPX_FILE_PNG, 90, nullptr, old_image.record()),
          0);
      const std::string old_bytes = read_file(target_);
      ASSERT_GT(old_bytes.size(), new_bytes.size());
      fs::remove(second_name);
      if (setup == Setup::kInPlace) fs::create_hard_link(target_, second_name);
      int status = 1;
      int reason = 0;
      const bool filtered = stepping::run_failing_calls(
          [&] {
            if (!reserved && refuse_call(SYS_fallocate, ENOSYS) != 0) return;
            status = call(Call::kWrite, target_, EQPX_FILE_PNG, new_image);
            reason = errno;
          },
          failed);
      if (!filtered) GTEST_SKIP() << "the kernel will not stop a thread's calls here";
      const std::string bytes = error == 0 ? new_bytes : old_bytes;
      EXPECT_EQ(status, error == 0 ? 0 : -11);
      if (error != 0) {
        EXPECT_EQ(reason, error) << std::strerror(reason);
      }
      EXPECT_TRUE(read_file(target_) == bytes) << read_file(target_).size() << " bytes";
      if (setup == Setup::kInPlace) {
        EXPECT_TRUE(read_file(second_name) == bytes);
      }
      EXPECT_EQ(names_in_folder().size(), setup == Setup::kInPlace ? 3u : 2u);
    }
  }
}

// The reservation, or the write, leaves a file that was no longer than the new content exactly as
// long as it: such a file is not cut, and a cut that would fail fails nothing.
TEST_F(FailedWrites, FilesNoLongerThanTheNewContentAreNotCut) {
  using stepping::FailedCalls;
  const Image new_image = random_image({300, 300, 8, 1, 300, 300}, 2);
  ASSERT_EQ(
      EQPX_WriteImageToFile(path_of("new").c_str(), EQPX_FILE_PNG, 90, nullptr, new_image.record()),
      0);
  const std::string new_bytes = read_file(path_of("new"));
  const std::string second_name = path_of("second name");
  const FailedCalls cuts_refused{SYS_ftruncate, 1, stepping::kEveryTime, EIO};
  for (const bool reserved : {true, false}) {
    for (const size_t old_size : {new_bytes.size() / 3, new_bytes.size()}) {
      SCOPED_TRACE(testing::Message()
                   << old_size << " old bytes" << (reserved ? "" : ", no room reserved"));
      fs::remove(second_name);
      write_file("old", std::string(old_size, 'o'));
      fs::create_hard_link(target_, second_name);
      int status = 1;
      const bool filtered = stepping::run_failing_calls(
          [&] {
            if (!reserved && refuse_call(SYS_fallocate, ENOSYS) != 0) return;
            status = call(Call::kWrite, target_, EQPX_FILE_PNG, new_image);
          },
          cuts_refused);
      if (!filtered) GTEST_SKIP() << "the kernel will not stop a thread's calls here";
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(read_file(target_) == new_bytes) << read_file(target_).size() << " bytes";
      EXPECT_TRUE(read_file(second_name) == new_bytes);
    }
  }
}

// Through the host's own descriptor a write that fails leaves the file's old bytes, its length and
// the descriptor's offset as they were: under a size limit that the new bytes would pass at that
// offset, and after they were written, with a flush that fails. A descriptor open only for writing
// has its old bytes read through a description of their own, opened in the writing thread's own
// table, also where that thread unshared it and the first thread holds another file, or none, at
// the number: the old bytes go back, and nothing of the other file comes into this one.
TEST_F(FailedWrites, WritesThroughTheHostsDescriptorLeaveItsFileAndOffsetAsTheyWere) {
  using stepping::FailedCalls;
  const Image image = random_image({300, 300, 8, 1, 300, 300}, 2);
  const std::string old(60'000, 'o');
  const std::string others(60'000, 'x');
  const std::string other = path_of("other");
  constexpr off_t kOffset = 50'000;  // The new bytes overwrite the old ones past it, and go on.
  enum class Failure { kSizeLimit, kFlush };
  // Where the writing thread holds the file: in the table that it shares with the first thread, or
  // in one of its own, at a number where the first thread holds another file, or nothing.
  enum class Table { kShared, kOwnOverAnotherFile, kOwnOverNothing };
  for (const Table table : {Table::kShared, Table::kOwnOverAnotherFile, Table::kOwnOverNothing}) {
    for (const int access : {O_RDWR, O_WRONLY}) {
      for (const Failure failure : {Failure::kSizeLimit, Failure::kFlush}) {
        SCOPED_TRACE(testing::Message()
                     << (table == Table::kShared               ? "a shared table, "
                         : table == Table::kOwnOverAnotherFile ? "a table over another file, "
                                                               : "a table over nothing, ")
                     << (access == O_RDWR ? "read and written" : "written")
                     << (failure == Failure::kFlush ? ", the flush failing" : ", a size limit"));
        write_file("old", old);
        write_file("other", others);
        const int opened =
            open(table == Table::kShared ? target_.c_str() : other.c_str(), access | O_CLOEXEC);
        ASSERT_GE(opened, 0);
        ASSERT_EQ(lseek(opened, kOffset, SEEK_SET), kOffset);
        // Above the numbers that the system hands out meanwhile.
        const int number = fcntl(opened, F_DUPFD_CLOEXEC, 200);
        close(opened);
        ASSERT_GE(number, 0);
        if (table == Table::kOwnOverNothing) close(number);
        int status = 1;
        int reason = 0;
        off_t offset = -1;
        const auto write = [&] {
          if (table != Table::kShared) {
            const int own =
                unshare(CLONE_FILES) == 0 ? open(target_.c_str(), access | O_CLOEXEC) : -1;
            if (own < 0 || dup2(own, number) != number ||
                lseek(number, kOffset, SEEK_SET) != kOffset) {
              ADD_FAILURE() << "no table of its own: " << std::strerror(errno);
              return;
            }
            close(own);
          }
          const std::string name =
              (table == Table::kShared ? "/proc/self/fd/" : "/proc/thread-self/fd/") +
              std::to_string(number);
          status = call(Call::kWrite, name, EQPX_FILE_PNG, image);
          reason = errno;
          offset = lseek(number, 0, SEEK_CUR);
        };
        if (failure == Failure::kSizeLimit) {
          const FileSizeLimit limit(kOffset + 20'000);
          std::thread(write).join();
        } else if (!stepping::run_failing_calls(write, FailedCalls{SYS_fdatasync, 1, 1, EIO})) {
          if (table != Table::kOwnOverNothing) close(number);
          GTEST_SKIP() << "the kernel will not stop a thread's calls here";
        }
        EXPECT_EQ(status, -11);
        EXPECT_EQ(reason, failure == Failure::kFlush ? EIO : EFBIG) << std::strerror(reason);
        EXPECT_TRUE(read_file(target_) == old) << read_file(target_).size() << " bytes";
        EXPECT_TRUE(read_file(other) == others);
        EXPECT_EQ(offset, kOffset);
        if (table != Table::kOwnOverNothing) {
          EXPECT_EQ(lseek(number, 0, SEEK_CUR), kOffset);
          close(number);
        }
      }
    }
  }
}

// The new bytes, and the length they leave, are on the disk before the write answers success.
TEST_F(FailedWrites, FilesWrittenInPlaceAreOnTheDiskBeforeTheWriteSucceeds) {
  const Image new_image = random_image({300, 300, 8, 1, 300, 300}, 2);
  const std::string second_name = path_of("second name");
  const int calls[] = {SYS_pwrite64, SYS_ftruncate, SYS_fdatasync, SYS_fsync};
  const struct {
    const char* what;
    Image old_image;
    std::vector<std::string> steps;  // Of the file's own, in order; each write counted once.
  } cases[] = {
      {"a longer old file",
       random_image({400, 300, 8, 1, 300, 300}, 3),
       {"written", "cut", "flushed"}},
      {"a shorter old file", random_image({100, 80, 8, 1, 300, 300}, 4), {"written", "flushed"}},
  };
  for (const auto& [what, old_image, expected] : cases) {
    SCOPED_TRACE(what);
    fs::remove(second_name);
    ASSERT_EQ(
        EQPX_WriteImageToFile(target_.c_str(), EQPX_FILE_PNG, 90, nullptr, old_image.record()), 0);
    fs::create_hard_link(target_, second_name);
    struct stat file {};
    ASSERT_EQ(stat(target_.c_str(), &file), 0);
    std::vector<std::string> steps;
    int status = 1;
    const auto stopped = run_stopping_at_calls(
        calls, [&] { status = call(Call::kWrite, target_, EQPX_FILE_PNG, new_image); },
        [&](const SystemCall& made) {
          struct stat facts {};
          if (fstat(static_cast<int>(made.args[0]), &facts) != 0 || facts.st_ino != file.st_ino) {
            return 0;
          }
          const char* step = made.number == SYS_pwrite64    ? "written"
                             : made.number == SYS_ftruncate ? "cut"
                                                            : "flushed";
          if (steps.empty() || steps.back() != step) steps.push_back(step);
          return 0;
        });
    if (!stopped) GTEST_SKIP() << "the kernel will not stop a thread's calls here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(steps, expected);
  }
}

// The folder is flushed once the new file has its name, through signals as every other call is;
// a folder that cannot be flushed fails no write.
TEST_F(FailedWrites, TheFolderIsFlushedAfterTheRenameThroughASignal) {
  const Image image = small_image();
  ASSERT_EQ(call(Call::kWrite, target_, EQPX_FILE_PNG, image), 0);
  const int flush_call[] = {SYS_fsync};
  for (const int error : {EINTR, EIO}) {
    SCOPED_TRACE(std::strerror(error));
    int status = 1;
    int made = 0;
    const auto stopped = run_stopping_at_calls(
        flush_call, [&] { status = call(Call::kWrite, target_, EQPX_FILE_PNG, image); },
        [&](const SystemCall&) { return ++made == 1 || error != EINTR ? error : 0; });
    if (!stopped) GTEST_SKIP() << "the kernel will not stop a thread's calls here";
    EXPECT_EQ(status, 0);
    // Made again only after the signal.
    EXPECT_EQ(made, error == EINTR ? 2 : 1);
    EXPECT_EQ(names_in_folder(), (std::set<std::string>{"old"}));
  }
}

// libtiff reports the memory that a write did not get as a short write: the host is told of the
// memory, and the old file stays.
TEST_F(FailedWrites, AnEncoderOutOfMemoryTellsOfMemory) {
  const Image large = random_image({512, 512, 8, 1, 300, 300});
  ASSERT_EQ(call(Call::kWrite, target_, EQPX_FILE_TIFF, small_image()), 0);
  const std::string old_bytes = read_file(target_);
  int status = 0;
  int reason = 0;
  {
    std::vector<std::max_align_t> memory((128 << 10) / sizeof(std::max_align_t));
    pool_install(memory.data(), memory.size() * sizeof(std::max_align_t));
    status = call(Call::kWrite, target_, EQPX_FILE_TIFF, large);
    reason = errno;
    pool_uninstall();
  }
  EXPECT_EQ(status, -11);
  EXPECT_EQ(reason, ENOMEM) << std::strerror(reason);
  EXPECT_TRUE(read_file(target_) == old_bytes);
  EXPECT_EQ(names_in_folder(), (std::set<std::string>{"old"}));
}

// Interruptions are counted in a row of one call: a thread whose writes are each interrupted a
// few times, fewer than make a write give up but more than that in all, writes them all.
TEST_F(FailedWrites, EachCallCountsItsOwnInterruptions) {
  constexpr int kInterruptionsOfEachWrite = 10;
  const Image image = random_image({300, 300, 8, 1, 300, 300}, 2);
  const std::string expected = path_of("expected");
  ASSERT_EQ(call(Call::kWrite, expected, EQPX_FILE_PNG, image), 0);
  const std::string second_name = path_of("second name");
  const struct {
    const char* what;
    int call;
    bool in_place;
  } cases[] = {
      {"replaced", SYS_write, false},
      {"written in place", SYS_pwrite64, true},
  };
  for (const auto& [what, number, in_place] : cases) {
    SCOPED_TRACE(what);
    fs::remove(target_);
    fs::remove(second_name);
    write_file("old", "old bytes");
    if (in_place) fs::create_hard_link(target_, second_name);
    const int calls[] = {number};
    int to_interrupt = 0;
    int statuses[2] = {1, 1};
    const auto stopped = run_stopping_at_calls(
        calls,
        [&] {
          for (int& status : statuses) {
            to_interrupt = kInterruptionsOfEachWrite;
            status = call(Call::kWrite, target_, EQPX_FILE_PNG, image);
          }
        },
        [&](const SystemCall&) { return to_interrupt-- > 0 ? EINTR : 0; });
    if (!stopped) GTEST_SKIP() << "the kernel will not stop a thread's calls here";
    EXPECT_EQ(statuses[0], 0);
    EXPECT_EQ(statuses[1], 0);
    EXPECT_TRUE(read_file(target_) == read_file(expected));
  }
}

// What a write, an append or a read opens, it closes: the count of the process's descriptors is
// the same after many of each as before.
TEST_F(FailedWrites, LeaveNoDescriptorOpen) {
  constexpr int kTimes = 20;
  const auto open_descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
  };
  const Image image = small_image();
  const std::string pipe = path_of("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const int ends = open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(ends, 0);
  const std::string in_place = path_of("in place");
  ASSERT_EQ(call(Call::kWrite, in_place, EQPX_FILE_PNG, image), 0);
  fs::create_hard_link(in_place, path_of("second name"));
  const std::string pages = path_of("pages.tif");
  const auto before = open_descriptors();
  // At once: a descriptor of an append left open would also hold its lock, and the next append
  // would wait for it.
  const auto expect_none_left = [&](const char* what) {
    const auto left = open_descriptors() - before;
    EXPECT_EQ(left, 0) << what;
    return left == 0;
  };
  for (int time = 0; time < kTimes; ++time) {
    for (const int type : {EQPX_FILE_PNG, EQPX_FILE_TIFF, EQPX_FILE_JPEG}) {
      EXPECT_EQ(call(Call::kWrite, target_, type, image), 0);
      EXPECT_EQ(call(Call::kWrite, in_place, type, image), 0);
    }
    EXPECT_EQ(call(Call::kWrite, pipe, EQPX_FILE_PNG, image), 0);
    std::string drained(1 << 16, '\0');
    EXPECT_GT(read(ends, drained.data(), drained.size()), 0);
    if (!expect_none_left("after writes")) break;
    EXPECT_EQ(call(Call::kAppend, pages, EQPX_FILE_TIFF, image), 0);
    if (!expect_none_left("after an append")) break;
    EXPECT_EQ(pages_of(pages), time + 1);
  }
  close(ends);
}

TEST_F(FailedWrites, SetErrnoToTheSystemsReason) {
  const Image image = small_image();
  const std::string missing = path_of("missing/page");
  const std::string pipe = path_of("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const std::string no_tiff = write_file("no.tif", "II*\0 but nothing after it");
  const std::string folder = path_of("folder");
  fs::create_directories(folder);
  const struct {
    const char* what;
    Call call;
    std::string path;
    int type;
    int status;
    int error;
  } cases[] = {
      {"a PNG into a missing folder", Call::kWrite, missing, EQPX_FILE_PNG, -2, ENOENT},
      {"a JPEG into a missing folder", Call::kWrite, missing, EQPX_FILE_JPEG, -11, ENOENT},
      {"an append in a missing folder", Call::kAppend, missing, EQPX_FILE_TIFF, -11, ENOENT},
      // With no process that reads it, and at once.
      {"an append to a pipe", Call::kAppend, pipe, EQPX_FILE_TIFF, -11, EINVAL},
      {"an append to a folder", Call::kAppend, folder, EQPX_FILE_TIFF, -11, EISDIR},
      {"an append to no TIFF", Call::kAppend, no_tiff, EQPX_FILE_TIFF, -11, EINVAL},
  };
  for (const auto& [what, kind, path, type, status, error] : cases) {
    errno = 0;
    EXPECT_EQ(call(kind, path, type, image), status) << what;
    EXPECT_EQ(errno, error) << what << ": " << std::strerror(errno);
  }
}

TEST_F(FailedWrites, TellAFullDisk) {
  const std::string full = memory_device("full");
  if (full.empty()) GTEST_SKIP() << "no full memory device that a test may write here";
  for (const int type : {EQPX_FILE_BMP, EQPX_FILE_TIFF, EQPX_FILE_PNG}) {
    EXPECT_EQ(call(Call::kWrite, full, type, small_image()), -11) << type;
    EXPECT_EQ(errno, ENOSPC) << type;
  }
}

TEST_F(FailedWrites, TellAFileThatTheProcessMayNotWrite) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write a read-only file";
  const Image image = small_image();
  const std::string read_only = path_of("read only.png");
  ASSERT_EQ(call(Call::kWrite, read_only, EQPX_FILE_PNG, image), 0);
  ASSERT_EQ(chmod(read_only.c_str(), 0400), 0);
  EXPECT_EQ(call(Call::kWrite, read_only, EQPX_FILE_PNG, image), -2);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(call(Call::kAppend, read_only, EQPX_FILE_TIFF, image), -11);
  EXPECT_EQ(errno, EACCES);
}

// Written in place, over a second name, by a writer that cannot keep the old bytes: it may not
// read them. A size limit below the new content still leaves them as they were.
TEST_F(FailedWrites, FilesThatTheProcessMayNotReadKeepTheOldBytesUntilTheNewOnesFit) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may read a write-only file";
  const Image larger = random_image({300, 300, 8, 1, 300, 300}, 2);
  const std::string encoded = path_of("encoded");
  ASSERT_EQ(EQPX_WriteImageToFile(encoded.c_str(), EQPX_FILE_PNG, 90, nullptr, larger.record()), 0);
  const std::string larger_bytes = read_file(encoded);
  ASSERT_EQ(
      EQPX_WriteImageToFile(target_.c_str(), EQPX_FILE_PNG, 90, nullptr, small_image().record()),
      0);
  const std::string old_bytes = read_file(target_);
  const std::string second_name = path_of("second name");
  fs::create_hard_link(target_, second_name);
  const auto expect_bytes = [&](const std::string& bytes) {
    ASSERT_EQ(chmod(target_.c_str(), 0600), 0);
    EXPECT_TRUE(read_file(target_) == bytes) << read_file(target_).size() << " bytes";
    EXPECT_TRUE(read_file(second_name) == bytes);
    ASSERT_EQ(chmod(target_.c_str(), 0200), 0);
  };
  ASSERT_EQ(chmod(target_.c_str(), 0200), 0);

  // Within the old bytes, past them, and one byte short of the new content.
  for (const rlim_t limit : {old_bytes.size() / 2, (old_bytes.size() + larger_bytes.size()) / 2,
                             larger_bytes.size() - 1}) {
    SCOPED_TRACE(testing::Message() << "limit " << limit);
    {
      const FileSizeLimit no_further(limit);
      EXPECT_EQ(call(Call::kWrite, target_, EQPX_FILE_PNG, larger), -11);
      EXPECT_EQ(errno, EFBIG) << std::strerror(errno);
    }
    expect_bytes(old_bytes);
  }
  {
    // The boundary: a content exactly as long as the limit allows.
    const FileSizeLimit exactly(larger_bytes.size());
    EXPECT_EQ(EQPX_WriteImageToFile(target_.c_str(), EQPX_FILE_PNG, 90, nullptr, larger.record()),
              0);
  }
  expect_bytes(larger_bytes);
}

// A file that the process may write but not read, written in place over a second name, cannot
// keep its old bytes: what the size limit would stop is refused before any byte is written, over a
// file shorter or longer than the new bytes, with room reserved or not; what it allows exactly is
// written.
TEST_F(FailedWrites, FilesThatTheProcessMayNotReadAreRefusedWhatTheSizeLimitWouldStop) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may read a write-only file";
  const std::string old_bytes(50'000, 'o');
  constexpr rlim_t kLimit = 30'000;
  const auto expect_refused = [&] {
    for (const size_t new_size : {size_t{kLimit}, size_t{40'000}, size_t{60'000}}) {
      SCOPED_TRACE(testing::Message() << new_size << " new bytes");
      write_file("old", old_bytes);
      fs::remove(link_);
      fs::create_hard_link(target_, link_);
      ASSERT_EQ(chmod(target_.c_str(), 0200), 0);
      const std::string new_bytes(new_size, 'n');
      const bool fits = new_size == kLimit;
      {
        const FileSizeLimit no_further(kLimit);
        ByteSink sink(target_.c_str());
        ASSERT_TRUE(sink.open());
        sink.write(bytes_of(new_bytes));
        EXPECT_EQ(sink.close(), fits ? Status::kOk : Status::kImageWrite);
        EXPECT_EQ(sink.failure_reason(), fits ? 0 : EFBIG);
      }
      ASSERT_EQ(chmod(target_.c_str(), 0600), 0);
      const std::string& bytes = fits ? new_bytes : old_bytes;
      EXPECT_TRUE(read_file(target_) == bytes) << read_file(target_).size() << " bytes";
      EXPECT_TRUE(read_file(link_) == bytes);
    }
  };
  {
    SCOPED_TRACE("room reserved");
    expect_refused();
  }
  SCOPED_TRACE("no room reserved");
  if (!run_with_call_refused(SYS_fallocate, ENOSYS, expect_refused)) {
    GTEST_SKIP() << "the kernel filters no system calls here: writes without a reservation not "
                    "tested";
  }
}

TEST_F(FailedWrites, SuccessReplacesTheFileWholeAsTheFileItWas) {
  const Image large = random_image({300, 200, 8, 1, 300, 300});
  const Image small = small_image();
  const bool can_give_away = geteuid() == 0;
  for (const int type :
       {EQPX_FILE_BMP, EQPX_FILE_JPEG, EQPX_FILE_TIFF, EQPX_FILE_PNM, EQPX_FILE_PNG}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    fs::remove_all(path_of(""));
    fs::create_directories(path_of(""));
    ASSERT_EQ(EQPX_WriteImageToFile(target_.c_str(), type, 90, nullptr, large.record()), 0);
    ASSERT_EQ(chmod(target_.c_str(), kOldMode), 0);
    if (can_give_away) {
      ASSERT_EQ(chown(target_.c_str(), 4321, 4322), 0);
    }
    fs::create_symlink("old", link_);
    ASSERT_EQ(EQPX_WriteImageToFile(path_of("expected").c_str(), type, 90, nullptr, small.record()),
              0);

    ASSERT_EQ(EQPX_WriteImageToFile(link_.c_str(), type, 90, nullptr, small.record()), 0);
    EXPECT_TRUE(read_file(target_) == read_file(path_of("expected")));
    EXPECT_TRUE(fs::is_symlink(link_));
    EXPECT_EQ(mode_of(target_), kOldMode);
    struct stat facts {};
    ASSERT_EQ(stat(target_.c_str(), &facts), 0);
    if (can_give_away) {
      EXPECT_EQ(std::pair(facts.st_uid, facts.st_gid), std::pair(4321u, 4322u));
    }
    if (type == EQPX_FILE_TIFF) {
      EXPECT_EQ(call(Call::kAppend, link_, type, small), 0);
      EXPECT_EQ(pages_of(target_), 2);
      EXPECT_EQ(mode_of(target_), kOldMode);
    }
    EXPECT_EQ(names_in_folder(), (std::set<std::string>{"old", "link", "expected"}));
  }
}

TEST_F(FailedWrites, NewFilesTakeTheUsualModeAndLinksToNothingMakeTheirTarget) {
  std::ofstream(path_of("usual")) << "";
  fs::create_symlink("made", link_);
  ASSERT_EQ(
      EQPX_WriteImageToFile(link_.c_str(), EQPX_FILE_PNG, 90, nullptr, small_image().record()), 0);
  EXPECT_TRUE(fs::is_symlink(link_));
  EXPECT_EQ(pages_of(path_of("made")), 1);
  EXPECT_EQ(mode_of(path_of("made")), mode_of(path_of("usual")));
}

TEST_F(FailedWrites, PipesAreWrittenInPlace) {
  const Image image = small_image();
  const std::string pipe = path_of("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Open at both ends, so that the writer neither waits for a reader nor fills the pipe.
  const int reader = open(pipe.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  for (const int type :
       {EQPX_FILE_BMP, EQPX_FILE_JPEG, EQPX_FILE_TIFF, EQPX_FILE_PNM, EQPX_FILE_PNG}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    const std::string file = path_of("file");
    ASSERT_EQ(EQPX_WriteImageToFile(file.c_str(), type, 90, nullptr, image.record()), 0);
    EXPECT_EQ(EQPX_WriteImageToFile(pipe.c_str(), type, 90, nullptr, image.record()), 0);
    std::string carried(1 << 16, 0);
    const ssize_t length = read(reader, carried.data(), carried.size());
    EXPECT_TRUE(carried.substr(0, std::max<ssize_t>(length, 0)) == read_file(file));
    struct stat facts {};
    EXPECT_TRUE(lstat(pipe.c_str(), &facts) == 0 && S_ISFIFO(facts.st_mode));
  }
  close(reader);
}

TEST_F(FailedWrites, DevicesAreWrittenInPlace) {
  const std::string device = memory_device("null");
  if (device.empty()) GTEST_SKIP() << "no memory device that a test may write here";
  for (const int type :
       {EQPX_FILE_BMP, EQPX_FILE_JPEG, EQPX_FILE_TIFF, EQPX_FILE_PNM, EQPX_FILE_PNG}) {
    EXPECT_EQ(EQPX_WriteImageToFile(device.c_str(), type, 90, nullptr, small_image().record()), 0)
        << type;
  }
  struct stat facts {};
  EXPECT_TRUE(lstat(device.c_str(), &facts) == 0 && S_ISCHR(facts.st_mode));
}

}  // namespace
}  // namespace eqpx
