// A page is appended where the file stands: the earlier pages are not rewritten, a failure leaves
// the old bytes exactly, what is no regular file is refused unread, and appends to one file take
// turns.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include <tiffio.h>

#include "engine/api/files/byte_io.h"
#include "engine/api/files/tiff_directories.h"
#include "engine/api/files/tiff_stream.h"
#include "tests/engine/api/api_test_support.h"
#include "tests/engine/api/files/file_call_steps.h"
#include "tests/engine/api/files/file_size_limit.h"

namespace eqpx {
namespace {

namespace fs = std::filesystem;
using namespace test_support;
using stepping::FileCall;
using stepping::run_stopping_at_file_calls;

constexpr const char* kNoStops =
    "the kernel will not stop a thread's file calls here: the order of the append's steps is not "
    "checked";

constexpr char kMetadata[] = "Metadata Version 1.0:\nArtist: A\nFlash: 1\nGPS Altitude: 7/1\n";

int append(const std::string& path, ImageView page, const char* metadata = kMetadata) {
  return EQPX_AppendImageToFile(path.c_str(), EQPX_FILE_TIFF, 80, metadata, page.record());
}

Image page_of_width(int width) { return random_image({width, 30, 8, 1, 300, 300}); }

ino_t inode_of(const std::string& path) {
  struct stat facts {};
  return stat(path.c_str(), &facts) == 0 ? facts.st_ino : 0;
}

std::vector<int> widths_of_pages(const std::string& path) {
  std::vector<int> widths;
  for (int index = 0, count = 1; index < count; ++index) {
    eqpx_image_type image;
    EQPX_InitImage(&image);
    if (EQPX_ReadImageFromFile(path.c_str(), &image, nullptr, 0, index, &count) != 0) break;
    widths.push_back(image.width);
    EQPX_ReleaseImage(&image);
  }
  return widths;
}

// What the process has handed to write calls so far; none where the system does not tell.
std::optional<long long> bytes_written() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long count = 0;
  while (io >> key >> count) {
    if (key == "wchar:") return count;
  }
  return std::nullopt;
}

class Appends : public ApiTest {
 protected:
  static void append_pages(const std::string& path, int pages,
                           const std::function<void(const std::string&, const std::string&,
                                                    std::optional<long long>)>& each);
};

Image page_to_repeat() { return random_image({200, 150, 8, 1, 300, 300}); }

// Appends the same page to a file of one until it holds `pages`, calling `each` with the file's
// bytes before and after each append, and what the process wrote for it where the system tells.
void Appends::append_pages(const std::string& path, int pages,
                           const std::function<void(const std::string&, const std::string&,
                                                    std::optional<long long>)>& each) {
  const Image page = page_to_repeat();
  for (int count = 2; count <= pages; ++count) {
    SCOPED_TRACE(testing::Message() << "page " << count);
    const std::string old = read_file(path);
    const std::optional<long long> before = bytes_written();
    ASSERT_EQ(append(path, page), 0);
    const std::optional<long long> after = bytes_written();
    each(old, read_file(path),
         before && after ? std::optional<long long>(*after - *before) : std::nullopt);
  }
}

TEST_F(Appends, AddThePageAtTheEndAndRewriteOnlyTheLinkToIt) {
  const std::string path = path_of("pages.tif");
  ASSERT_EQ(append(path, page_to_repeat()), 0);
  const ino_t inode = inode_of(path);
  append_pages(path, 80, [&](const std::string& old, const std::string& now, auto) {
    ASSERT_GT(now.size(), old.size());
    const auto first = std::ranges::mismatch(old, now).in1 - old.begin();
    const auto last =
        old.rend() -
        std::mismatch(old.rbegin(), old.rend(), now.rbegin() + (now.size() - old.size())).first;
    EXPECT_LE(last - first, 4) << "bytes " << first << " to " << last
                               << " of the old pages changed";
    EXPECT_EQ(inode_of(path), inode);
  });
  EXPECT_EQ(widths_of_pages(path).size(), 80u);
  std::string metadata(1000, '\0');
  eqpx_image_type last;
  EQPX_InitImage(&last);
  ASSERT_EQ(EQPX_ReadImageFromFile(path.c_str(), &last, metadata.data(), 1000, 79, nullptr), 0);
  EQPX_ReleaseImage(&last);
  EXPECT_THAT(metadata, testing::HasSubstr("GPS Altitude: 7/1\n"));
}

TEST_F(Appends, WriteAsMuchForTheLastPageAsForTheFirst) {
  if (!bytes_written()) GTEST_SKIP() << "the system does not tell what the process writes";
  const std::string path = path_of("pages.tif");
  ASSERT_EQ(append(path, page_to_repeat()), 0);
  std::vector<long long> written;
  append_pages(path, 80, [&](auto&, auto&, std::optional<long long> count) {
    if (count) written.push_back(*count);
  });
  ASSERT_FALSE(written.empty());
  // The same page each time, give or take the bytes that align its parts.
  EXPECT_LE(written.back(), written.front() + 16);
}

TEST_F(Appends, FailuresLeaveTheOldBytesWhereverTheFileStopsGrowing) {
  const std::string folder = path_of("folder");
  const std::string path = folder + "/pages.tif";
  const std::string second_name = path_of("second name");
  const Image page = random_image({300, 300, 8, 1, 300, 300}, 2);
  fs::create_directories(folder);
  ASSERT_EQ(append(path, page), 0);
  ASSERT_EQ(append(path, page), 0);
  const std::string old = read_file(path);

  // Where the new page's parts land, seen in a copy that may grow.
  const std::string trial = path_of("trial.tif");
  fs::copy_file(path, trial);
  ASSERT_EQ(append(trial, page), 0);
  std::string grown = read_file(trial);
  ByteSource source(bytes_of(grown));
  const std::optional<TiffDirectories> chain = find_tiff_directories(source);
  ASSERT_TRUE(chain && chain->offsets.size() == 3);
  const uint64_t directory = chain->offsets.back();
  const std::optional<uint64_t> pointer =
      find_tiff_entry_value(source, chain->order, directory, 34665);
  ASSERT_TRUE(pointer);
  const uint64_t exif = source.read_uint(*pointer, 4, chain->order).value_or(0);
  const struct {
    const char* part;
    rlim_t limit;
  } limits[] = {
      {"its strips", (old.size() + directory) / 2},
      {"its directory", directory + 6},
      {"the EXIF directories after it", exif + 1},
  };
  ASSERT_TRUE(old.size() < limits[0].limit && limits[0].limit < directory && directory < exif &&
              exif + 1 < grown.size());

  enum class Setup { kAlone, kSecondName, kReadOnlyFolder };
  for (const Setup setup : {Setup::kAlone, Setup::kSecondName, Setup::kReadOnlyFolder}) {
    for (const char* metadata : {kMetadata, static_cast<const char*>(nullptr)}) {
      for (const auto& [part, limit] : limits) {
        // Without metadata the page ends with its directory.
        if (!metadata && limit > directory + 6) continue;
        SCOPED_TRACE(testing::Message() << "limit in " << part << ", set-up " << int(setup)
                                        << (metadata ? "" : ", no metadata"));
        if (setup == Setup::kSecondName) fs::create_hard_link(path, second_name);
        if (setup == Setup::kReadOnlyFolder) {
          ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        }
        const ino_t inode = inode_of(path);
        {
          const FileSizeLimit no_further(limit);
          EXPECT_EQ(append(path, page, metadata), -11);
          EXPECT_EQ(errno, EFBIG);
        }
        ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
        EXPECT_TRUE(read_file(path) == old) << read_file(path).size() << " bytes";
        EXPECT_EQ(inode_of(path), inode);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
        if (setup == Setup::kSecondName) {
          EXPECT_TRUE(read_file(second_name) == old);
          fs::remove(second_name);
        }
      }
    }
  }
}

bool is_write(int number) {
  return number == SYS_write || number == SYS_pwrite64 || number == SYS_writev ||
         number == SYS_pwritev;
}

// Appends a page to a file of one, stopped before each of its file calls. Nothing when the kernel
// stops no thread so.
std::optional<int> append_stepwise(const std::string& path,
                                   const std::function<int(const FileCall&)>& before_call) {
  int status = 1;
  const std::optional<int> calls = run_stopping_at_file_calls(
      [&] {
        status = append(path, page_of_width(50));
        if (status != 0) status = status * 1000 - errno;
      },
      before_call);
  if (!calls) return std::nullopt;
  return status;
}

// The image library must hear of a write that did not reach the file, or it goes on as if the page
// were there: it stops at the first strip that the file cannot take.
TEST_F(Appends, TheImageLibraryHearsOfAStripThatTheFileCannotTake) {
  const std::string path = path_of("pages.tif");
  ASSERT_EQ(append(path, page_of_width(40), nullptr), 0);
  FileAppend file(path.c_str());
  ASSERT_TRUE(file.is_open());
  TiffStream stream(file);
  const TiffHandle tiff = stream.open_for_appending();
  ASSERT_NE(tiff, nullptr);
  constexpr uint32_t kSide = 1000;
  TIFFSetField(tiff.get(), TIFFTAG_IMAGEWIDTH, kSide);
  TIFFSetField(tiff.get(), TIFFTAG_IMAGELENGTH, kSide);
  TIFFSetField(tiff.get(), TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff.get(), TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff.get(), TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tiff.get(), TIFFTAG_ROWSPERSTRIP, kSide);
  std::vector<uint8_t> pixels(kSide * kSide, 128);
  {
    const FileSizeLimit no_further(file.old_size() + 1024);
    EXPECT_EQ(TIFFWriteEncodedStrip(tiff.get(), 0, pixels.data(), pixels.size()), -1);
  }
  EXPECT_EQ(file.failure_reason(), EFBIG);
  EXPECT_EQ(file.commit(), Status::kImageWrite);
}

TEST_F(Appends, PutThePageOnTheDiskBeforeTheLinkToItAndTheLinkAfter) {
  const std::string path = path_of("pages.tif");
  ASSERT_EQ(append(path, page_of_width(40)), 0);
  const uint64_t old_size = read_file(path).size();
  std::vector<std::string> seen;
  const auto note = [&](const std::string& step) {
    if (seen.empty() || seen.back() != step) seen.push_back(step);
  };
  const std::optional<int> status = append_stepwise(path, [&](const FileCall& call) {
    if (call.number == SYS_fdatasync || call.number == SYS_fsync) note("flushed");
    if (call.number == SYS_pwrite64) {
      note(call.args[3] < old_size ? "linked" : "page written");
    } else if (is_write(call.number)) {
      note("written where the file offset stands");
    }
    return 0;
  });
  if (!status) GTEST_SKIP() << kNoStops;
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"page written", "flushed", "linked", "flushed"}));
  EXPECT_EQ(widths_of_pages(path), (std::vector<int>{40, 50}));
}

// The file is made with the first page: its folder holds the new name only once flushed after it.
TEST_F(Appends, PutAFileThatTheyMakeOnTheDiskBeforeItsFolder) {
  const std::string path = path_of("pages.tif");
  std::vector<std::string> flushed;
  const std::optional<int> status = append_stepwise(path, [&](const FileCall& call) {
    if (call.number == SYS_fdatasync || call.number == SYS_fsync) {
      struct stat facts {};
      fstat(static_cast<int>(call.args[0]), &facts);
      flushed.push_back(S_ISDIR(facts.st_mode) ? "folder" : "file");
    }
    return 0;
  });
  if (!status) GTEST_SKIP() << kNoStops;
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(flushed, (std::vector<std::string>{"file", "folder"}));
  EXPECT_EQ(widths_of_pages(path), (std::vector<int>{50}));
}

TEST_F(Appends, AFailureAfterTheLinkPutsItBackBeforeCuttingTheFile) {
  const std::string path = path_of("pages.tif");
  ASSERT_EQ(append(path, page_of_width(40)), 0);
  const std::string old = read_file(path);
  int flushes = 0;
  bool cut = false;
  const std::optional<int> status = append_stepwise(path, [&](const FileCall& call) {
    if (call.number == SYS_ftruncate) {
      cut = true;
      EXPECT_TRUE(read_file(path).substr(0, old.size()) == old) << "the link is not back";
    }
    // The link's flush fails.
    return call.number == SYS_fdatasync && ++flushes == 2 ? EIO : 0;
  });
  if (!status) GTEST_SKIP() << kNoStops;
  EXPECT_EQ(*status, -11 * 1000 - EIO);
  EXPECT_TRUE(cut);
  EXPECT_TRUE(read_file(path) == old);
}

// A call that a signal interrupts is made again, a few times; an append whose calls are
// interrupted every time fails with EINTR and leaves the old bytes.
TEST_F(Appends, SignalsLeaveTheOldPagesOrAddTheNewOne) {
  using stepping::FailedCalls;
  using stepping::kEveryTime;
  const struct {
    const char* what;
    FailedCalls failed;
  } cases[] = {
      {"a read interrupted", {SYS_pread64, 1, 1, EINTR}},
      {"a write interrupted", {SYS_pwrite64, 1, 1, EINTR}},
      {"a flush interrupted", {SYS_fdatasync, 1, 1, EINTR}},
      {"the link's flush interrupted", {SYS_fdatasync, 2, 1, EINTR}},
  };
  const std::string path = path_of("pages.tif");
  for (const auto& [what, once] : cases) {
    for (const bool every_time : {false, true}) {
      SCOPED_TRACE(testing::Message() << what << (every_time ? " every time" : " once"));
      fs::remove(path);
      ASSERT_EQ(append(path, page_of_width(40)), 0);
      const std::string old = read_file(path);
      FailedCalls failed = once;
      if (every_time) failed.count = kEveryTime;
      int status = 1;
      int reason = 0;
      const bool filtered = stepping::run_failing_calls(
          [&] {
            status = append(path, page_of_width(50));
            reason = errno;
          },
          failed);
      if (!filtered) GTEST_SKIP() << kNoStops;
      if (every_time) {
        EXPECT_EQ(status, -11);
        EXPECT_EQ(reason, EINTR) << std::strerror(reason);
        EXPECT_TRUE(read_file(path) == old);
      } else {
        EXPECT_EQ(status, 0);
        EXPECT_EQ(widths_of_pages(path), (std::vector<int>{40, 50}));
      }
    }
  }
}

// Each read of the old file that fails, whichever it is, fails the append with the system's reason
// and leaves the old pages. The C library makes again on its own some reads of a buffered file
// (those that a seek makes to fill its buffer ahead): such a failure fails nothing.
TEST_F(Appends, AReadThatFailsTellsTheSystemsReason) {
  const std::string path = path_of("pages.tif");
  ASSERT_EQ(append(path, page_of_width(40)), 0);
  ASSERT_EQ(append(path, page_of_width(45)), 0);
  const std::string old = read_file(path);
  for (const int number : {SYS_pread64, SYS_read}) {
    const int calls[] = {number};
    const auto reads = test_support::run_stopping_at_calls(
        calls, [&] { ASSERT_EQ(append(path, page_of_width(50)), 0); },
        [](const FileCall&) { return 0; });
    if (!reads) GTEST_SKIP() << kNoStops;
    ASSERT_GT(*reads, 0);
    for (int failing = 1; failing <= *reads; ++failing) {
      SCOPED_TRACE(testing::Message() << (number == SYS_read ? "read " : "pread ") << failing
                                      << " of " << *reads << " failing");
      write_file("pages.tif", old);
      int status = 0;
      int reason = 0;
      int made = 0;
      ASSERT_TRUE(test_support::run_stopping_at_calls(
          calls,
          [&] {
            status = append(path, page_of_width(50));
            reason = errno;
          },
          [&](const FileCall&) { return ++made == failing ? EIO : 0; }));
      if (number == SYS_read && status == 0) {
        EXPECT_EQ(widths_of_pages(path), (std::vector<int>{40, 45, 50}));
        continue;
      }
      EXPECT_EQ(status, -11);
      EXPECT_EQ(reason, EIO) << std::strerror(reason);
      EXPECT_TRUE(read_file(path) == old);
    }
  }
}

TEST_F(Appends, WhatIsNoRegularFileIsRefusedUnread) {
  const Image page = page_of_width(40);
  const std::string pipe = path_of("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Held at both ends, with bytes in it: an append that read them, or waited for more, would show.
  const int ends = open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(ends, 0);
  ASSERT_EQ(write(ends, "8 bytes.", 8), 8);
  EXPECT_EQ(append(pipe, page), -11);
  std::string left(16, '\0');
  left.resize(std::max<ssize_t>(read(ends, left.data(), left.size()), 0));
  EXPECT_EQ(left, "8 bytes.");
  close(ends);
  EXPECT_EQ(append(path_of("pages.tif"), page), 0);
}

TEST_F(Appends, ADeviceIsRefused) {
  const std::string device = memory_device("null");
  if (device.empty()) GTEST_SKIP() << "no device to append to";
  EXPECT_EQ(append(device, page_of_width(40)), -11);
  struct stat facts {};
  EXPECT_TRUE(lstat(device.c_str(), &facts) == 0 && S_ISCHR(facts.st_mode));
}

// Only the old bytes that a failure can put back may change: a write below the old end, where
// they were not kept, is refused, and the append with it.
TEST_F(Appends, OldBytesThatWereNotKeptStayAsTheyAre) {
  const std::string path = path_of("pages.tif");
  ASSERT_EQ(append(path, page_of_width(40)), 0);
  const std::string old = read_file(path);
  for (const size_t kept : {0, 2}) {
    SCOPED_TRACE(testing::Message() << kept << " bytes kept");
    {
      FileAppend file(path.c_str());
      ASSERT_TRUE(file.is_open());
      ASSERT_TRUE(file.keep(4, kept));
      EXPECT_FALSE(file.write(4, bytes_of("link")));
      EXPECT_EQ(file.failure_reason(), EINVAL);
      EXPECT_EQ(file.commit(), Status::kImageWrite);
    }
    EXPECT_TRUE(read_file(path) == old);
  }
}

// As a host, or another program, holds the file that appends lock.
bool set_lock(int file, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return fcntl(file, F_OFD_SETLK, &lock) == 0;
}

// The command of each lock call that the appending thread makes.
constexpr int kLockCalls[] = {SYS_fcntl};
bool tries_lock(const FileCall& call) {
  const auto command = static_cast<int>(call.args[1]);
  return command == F_OFD_SETLK || command == F_OFD_SETLKW || command == F_SETLK ||
         command == F_SETLKW;
}

// Appends `page` to `path` and writes a byte to `told` once the append has met another's lock:
// as it tries the lock again, or waits for it. Answers the append's result, less errno
// thousandths, or nothing where the kernel will not stop a thread's calls.
std::optional<int> append_telling_its_wait(const std::string& path, ImageView page, int told) {
  int status = 1;
  int tries = 0;
  const std::optional<int> calls = test_support::run_stopping_at_calls(
      kLockCalls,
      [&] {
        status = append(path, page);
        if (status != 0) status = status * 1000 - errno;
      },
      [&](const FileCall& call) {
        if (tries_lock(call) && ++tries == 2 && write(told, "!", 1) != 1) return EIO;
        return 0;
      });
  if (!calls) return std::nullopt;
  return status;
}

// Until a byte comes on `told`, or the other end is closed; only a failure waits out the patience.
bool await_byte(int told) {
  constexpr int kPatience = 60'000;  // Milliseconds.
  pollfd waiting = {told, POLLIN, 0};
  char byte = 0;
  return poll(&waiting, 1, kPatience) == 1 && read(told, &byte, 1) == 1;
}

// Appends in a child process, whose locks are its own, and which first closes `theirs`: its exit
// status tells how the append ended (0, or the status's thousands less errno, as a positive
// number), or 99 where the kernel would not stop its calls.
constexpr int kNoStopsInChild = 99;
pid_t append_in_child(const std::string& path, ImageView page, int told, int theirs = -1) {
  const pid_t child = fork();
  if (child == 0) {
    if (theirs >= 0) close(theirs);
    const std::optional<int> status = append_telling_its_wait(path, page, told);
    _exit(status ? std::min(-*status, kNoStopsInChild - 1) : kNoStopsInChild);
  }
  return child;
}

// A lock that this process holds on the file would hold its append waiting for ever, and every
// other file call busy meanwhile: a process's lock (fcntl), also one to read, and a lock of an
// open file description of its own are refused at once, with nothing written.
TEST_F(Appends, ALockThatThisProcessHoldsIsRefusedAtOnce) {
  const std::string path = path_of("pages.tif");
  ASSERT_EQ(append(path, page_of_width(40)), 0);
  const std::string old = read_file(path);
  const struct {
    const char* what;
    int command;
    short type;
  } locks[] = {
      {"a process's lock", F_SETLK, F_WRLCK},
      {"a process's lock to read", F_SETLK, F_RDLCK},
      {"a lock of an open file description", F_OFD_SETLK, F_WRLCK},
  };
  for (const auto& [what, command, type] : locks) {
    SCOPED_TRACE(what);
    int told[2];
    ASSERT_EQ(pipe2(told, O_CLOEXEC), 0);
    // In a process of its own, whose locks are its own, and which an append that waits for ever
    // does not outlive.
    const pid_t child = fork();
    if (child == 0) {
      alarm(10);
      struct flock lock {};
      lock.l_type = type;
      lock.l_whence = SEEK_SET;
      const int held = open(path.c_str(), O_RDWR | O_CLOEXEC);
      if (held < 0 || fcntl(held, command, &lock) != 0) _exit(2);
      int count = 0;
      int result[3] = {append(path, page_of_width(60)), errno, 0};
      result[2] = EQPX_GetNumImages(path.c_str(), &count);
      _exit(write(told[1], result, sizeof result) == sizeof result ? 0 : 2);
    }
    close(told[1]);
    int result[3] = {1, 0, 1};
    EXPECT_EQ(read(told[0], result, sizeof result), ssize_t(sizeof result));
    close(told[0]);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(result[0], -11);
    EXPECT_EQ(result[1], EDEADLK) << std::strerror(result[1]);
    EXPECT_EQ(result[2], 0) << "the next file call";
    EXPECT_TRUE(read_file(path) == old);
  }
}

// A lock on the whole of `path` that a child process holds until it is told to let go.
class LockInChild {
 public:
  explicit LockInChild(const std::string& path) {
    if (pipe2(go_, O_CLOEXEC) != 0 || pipe2(done_, O_CLOEXEC) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(go_[1]);
      close(done_[0]);
      alarm(120);  // Only for a failure to end.
      struct flock lock {};
      lock.l_type = F_WRLCK;
      lock.l_whence = SEEK_SET;
      const int file = open(path.c_str(), O_RDWR | O_CLOEXEC);
      char byte = 0;
      if (file < 0 || fcntl(file, F_SETLK, &lock) != 0 || write(done_[1], "!", 1) != 1 ||
          read(go_[0], &byte, 1) != 1) {
        _exit(2);
      }
      lock.l_type = F_UNLCK;
      _exit(fcntl(file, F_SETLK, &lock) == 0 && write(done_[1], "!", 1) == 1 ? 0 : 2);
    }
    close(go_[0]);
    close(done_[1]);
    held_ = child_ > 0 && await_byte(done_[0]);
  }
  ~LockInChild() {
    close(go_[1]);
    close(done_[0]);
    if (child_ > 0) waitpid(child_, nullptr, 0);
  }
  LockInChild(const LockInChild&) = delete;
  LockInChild& operator=(const LockInChild&) = delete;

  bool held() const { return held_; }
  // Answers once the child has let go.
  bool let_go() const { return write(go_[1], "!", 1) == 1 && await_byte(done_[0]); }

 private:
  int go_[2] = {-1, -1};
  int done_[2] = {-1, -1};
  pid_t child_ = -1;
  bool held_ = false;
};

// Appends a page to `path` on a thread of its own, calling `meanwhile` once the append has met
// the lock that another holds and is about to wait for it, and `then` on that thread once the
// append has ended; `start` comes first there.
std::optional<int> append_meeting_a_lock(
    const std::string& path, const std::function<void()>& meanwhile,
    const std::function<void()>& then = [] {}, const std::function<void()>& start = [] {}) {
  int status = 1;
  int tries = 0;
  const std::optional<int> calls = test_support::run_stopping_at_calls(
      kLockCalls,
      [&] {
        start();
        status = append(path, page_of_width(60));
        if (status != 0) status = status * 1000 - errno;
        then();
      },
      [&](const FileCall& call) {
        if (tries_lock(call) && ++tries == 2) meanwhile();
        return 0;
      });
  if (!calls) return std::nullopt;
  return status;
}

// A descriptor on `path` that holds a write lock on the whole file, of the kind that `command`
// takes, until it is let go; the patience only lets a wait that has no end fail.
class HostsLock {
 public:
  HostsLock(const std::string& path, int command) : file_(open(path.c_str(), O_RDWR | O_CLOEXEC)) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    held_ = file_ >= 0 && fcntl(file_, command, &lock) == 0;
  }
  ~HostsLock() { let_go(); }
  HostsLock(const HostsLock&) = delete;
  HostsLock& operator=(const HostsLock&) = delete;

  bool held() const { return held_; }
  void let_go() {
    if (file_ >= 0) close(std::exchange(file_, -1));
  }

 private:
  int file_;
  bool held_ = false;
};

// Another thread of the host takes a lock on the file while the append waits for another
// process's: that lock, which the append would wait for as long as the thread holds it (for ever
// where the thread waits for the append), refuses the append as one taken before it would. The
// kernel names this process as the owner of a process's lock; a lock of an open file description
// is told by the kernel's list of a descriptor's locks. The thread lets go once the append ends.
TEST_F(Appends, ALockThatAnotherThreadTakesWhileTheAppendWaitsRefusesIt) {
  const std::string path = path_of("pages.tif");
  ASSERT_EQ(append(path, page_of_width(40)), 0);
  const std::string old = read_file(path);
  for (const int command : {F_SETLK, F_OFD_SETLK}) {
    SCOPED_TRACE(command == F_SETLK ? "a process's lock" : "a lock of an open file description");
    const LockInChild theirs(path);
    ASSERT_TRUE(theirs.held());
    std::promise<void> taken;
    std::promise<void> appended;
    std::thread ours;
    const std::optional<int> status = append_meeting_a_lock(
        path,
        [&] {
          ASSERT_TRUE(theirs.let_go());
          ours = std::thread([&] {
            HostsLock lock(path, command);
            EXPECT_TRUE(lock.held()) << std::strerror(errno);
            taken.set_value();
            appended.get_future().wait_for(std::chrono::seconds(60));
          });
          taken.get_future().wait();
        },
        [&] { appended.set_value(); });
    if (ours.joinable()) ours.join();
    if (!status) GTEST_SKIP() << kNoStops;
    EXPECT_EQ(*status, -11 * 1000 - EDEADLK) << std::strerror(-*status % 1000);
    EXPECT_TRUE(read_file(path) == old);
  }
}

// A thread with a table of descriptors of its own (CLONE_FILES unshared) holds none of the first
// thread's later descriptors: a lock that one of those holds, taken before the append or while it
// waits for another process's, is looked for in the first thread's table, and refuses the append.
TEST_F(Appends, AThreadWithATableOfItsOwnIsRefusedTheFirstThreadsLock) {
  const std::string path = path_of("pages.tif");
  ASSERT_EQ(append(path, page_of_width(40)), 0);
  const std::string old = read_file(path);
  for (const bool during_the_wait : {false, true}) {
    SCOPED_TRACE(during_the_wait ? "taken while the append waits" : "taken before the append");
    std::optional<LockInChild> theirs;
    if (during_the_wait) {
      theirs.emplace(path);
      ASSERT_TRUE(theirs->held());
    }
    std::mutex guard;
    std::optional<HostsLock> lock;
    const auto take_lock = [&] {
      const std::lock_guard locked(guard);
      lock.emplace(path, F_OFD_SETLK);
    };
    std::promise<void> unshared;
    std::promise<void> taken;
    std::promise<void> appended;
    std::atomic<bool> started = false;
    // Started here, so that it shares the first thread's table. It lets go once the append has
    // ended, or has waited past all patience.
    std::thread first_threads([&] {
      unshared.get_future().wait();
      if (!during_the_wait) take_lock();
      taken.set_value();
      appended.get_future().wait_for(std::chrono::seconds(60));
      const std::lock_guard locked(guard);
      if (lock) lock->let_go();
    });
    const std::optional<int> status = append_meeting_a_lock(
        path,
        [&] {
          if (!during_the_wait) return;
          ASSERT_TRUE(theirs->let_go());
          take_lock();
        },
        [&] { appended.set_value(); },
        [&] {
          started = true;
          EXPECT_EQ(unshare(CLONE_FILES), 0) << std::strerror(errno);
          unshared.set_value();
          taken.get_future().wait();
        });
    if (!started) {
      unshared.set_value();
      appended.set_value();
    }
    first_threads.join();
    if (!status) GTEST_SKIP() << kNoStops;
    EXPECT_TRUE(lock && lock->held());
    EXPECT_EQ(*status, -11 * 1000 - EDEADLK) << std::strerror(-*status % 1000);
    EXPECT_TRUE(read_file(path) == old);
  }
}

// A lock that the host holds on another file, such as its database, is no reason to refuse: the
// append waits for the other process's lock on its own file, and adds the page once it goes.
TEST_F(Appends, ALockOnAnotherFileLetsTheAppendWaitForItsOwnFile) {
  const std::string path = path_of("pages.tif");
  ASSERT_EQ(append(path, page_of_width(40)), 0);
  const LockInChild theirs(path);
  ASSERT_TRUE(theirs.held());
  const std::string database = write_file("database", "rows");
  const int held = open(database.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  for (const int command : {F_SETLK, F_OFD_SETLK}) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = command == F_SETLK ? 0 : 1;
    lock.l_len = 1;
    ASSERT_EQ(fcntl(held, command, &lock), 0) << std::strerror(errno);
  }
  const std::optional<int> status =
      append_meeting_a_lock(path, [&] { ASSERT_TRUE(theirs.let_go()); });
  close(held);
  if (!status) GTEST_SKIP() << kNoStops;
  EXPECT_EQ(*status, 0) << std::strerror(-*status % 1000);
  EXPECT_EQ(widths_of_pages(path), (std::vector<int>{40, 60}));
}

// Descriptors on `path`, as many as `wanted` or as the limit lets the process open, which is raised
// where it may be; the limit comes back when they are closed.
class ManyDescriptors {
 public:
  ManyDescriptors(const std::string& path, int wanted) {
    getrlimit(RLIMIT_NOFILE, &before_);
    constexpr rlim_t kRoom = 256;  // For what the test opens besides.
    const rlim_t needed = static_cast<rlim_t>(wanted) + kRoom;
    rlimit raised = {needed, std::max(needed, before_.rlim_max)};
    if (setrlimit(RLIMIT_NOFILE, &raised) != 0) {
      raised = {before_.rlim_max, before_.rlim_max};
      setrlimit(RLIMIT_NOFILE, &raised);
    }
    const int room = static_cast<int>(std::min<rlim_t>(raised.rlim_cur, needed) - kRoom);
    for (int i = 0; i < std::min(wanted, room); ++i) {
      const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (file < 0) break;
      files_.push_back(file);
    }
  }
  ~ManyDescriptors() {
    for (const int file : files_) close(file);
    setrlimit(RLIMIT_NOFILE, &before_);
  }
  ManyDescriptors(const ManyDescriptors&) = delete;
  ManyDescriptors& operator=(const ManyDescriptors&) = delete;

  int count() const { return static_cast<int>(files_.size()); }

 private:
  rlimit before_{};
  std::vector<int> files_;
};

double seconds_of(const timespec& time) { return time.tv_sec + time.tv_nsec * 1e-9; }

double processor_seconds() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return seconds_of(used);
}

// An append that waits for another process's lock sleeps in the kernel's queue, and its looks for
// this process's own locks, between pauses of at most 50 ms, cost little however many
// descriptors are open on the file: a wait of a few seconds beside 10,000 of them keeps a core
// busy for a small share of it, where a look through all of them each time, or pauses that no
// longer pause, keep it busy for most of it. Only the processor's time is bounded, which a busy
// machine does not lengthen.
TEST_F(Appends, AWaitKeepsACoreBusyForLittleOfItWhateverTheDescriptorsOnTheFile) {
  constexpr int kDescriptors = 10'000;
  constexpr auto kWait = std::chrono::milliseconds(2500);
  constexpr double kLargestShare = 0.2;
  const std::string path = path_of("pages.tif");
  ASSERT_EQ(append(path, page_of_width(40)), 0);
  const ManyDescriptors descriptors(path, kDescriptors);
  const LockInChild theirs(path);
  ASSERT_TRUE(theirs.held());
  const auto started = std::chrono::steady_clock::now();
  const double used_before = processor_seconds();
  int status = 1;
  std::thread appending([&] { status = append(path, page_of_width(60)); });
  std::this_thread::sleep_for(kWait);
  EXPECT_TRUE(theirs.let_go());
  appending.join();
  const double used = processor_seconds() - used_before;
  const double waited =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_EQ(status, 0);
  EXPECT_LT(used, kLargestShare * waited)
      << used << " s of the processor in a wait of " << waited << " s beside "
      << descriptors.count() << " descriptors on the file";
  EXPECT_EQ(widths_of_pages(path), (std::vector<int>{40, 60}));
}

TEST_F(Appends, WaitWhileAnotherProcessAppends) {
  const std::string path = path_of("pages.tif");
  ASSERT_EQ(append(path, page_of_width(40)), 0);
  // Forked before anything of this process holds the file calls, and started once the append
  // here holds the file.
  int start[2];
  int waiting[2];
  ASSERT_EQ(pipe(start), 0);
  ASSERT_EQ(pipe(waiting), 0);
  const pid_t child = fork();
  if (child == 0) {
    char go = 0;
    close(start[1]);
    close(waiting[0]);
    if (read(start[0], &go, 1) != 1) _exit(97);
    const std::optional<int> status = append_telling_its_wait(path, page_of_width(60), waiting[1]);
    _exit(status ? std::min(-*status, kNoStopsInChild - 1) : kNoStopsInChild);
  }
  close(start[0]);
  close(waiting[1]);
  bool awaited = false;
  int child_status = -1;
  bool child_ended = false;
  const std::optional<int> status = append_stepwise(path, [&](const FileCall& call) {
    if (!is_write(call.number) || write(start[1], "!", 1) != 1) return 0;
    close(start[1]);
    awaited = await_byte(waiting[0]);
    child_ended = waitpid(child, &child_status, WNOHANG) == child;
    return 0;
  });
  close(waiting[0]);
  if (!status) {
    close(start[1]);
    waitpid(child, nullptr, 0);
    GTEST_SKIP() << kNoStops;
  }
  EXPECT_TRUE(awaited) << "the second append did not wait";
  EXPECT_FALSE(child_ended) << "the second append ended while the first held the file";
  if (!child_ended) {
    ASSERT_EQ(waitpid(child, &child_status, 0), child);
  }
  EXPECT_TRUE(WIFEXITED(child_status) && WEXITSTATUS(child_status) == 0) << child_status;
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(widths_of_pages(path), (std::vector<int>{40, 50, 60}));
}

TEST_F(Appends, WaitForTheFileLockAndAddToTheFileThePathNamesThen) {
  const std::string path = path_of("pages.tif");
  const std::string grown = path_of("grown.tif");
  for (const bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "the file replaced meanwhile" : "a page added meanwhile");
    fs::remove(path);
    ASSERT_EQ(append(path, page_of_width(40)), 0);
    fs::copy_file(path, grown, fs::copy_options::overwrite_existing);
    ASSERT_EQ(append(grown, page_of_width(50)), 0);

    const int held = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_TRUE(held >= 0 && set_lock(held, F_WRLCK));
    int waiting[2];
    ASSERT_EQ(pipe(waiting), 0);
    const pid_t child = append_in_child(path, page_of_width(60), waiting[1], held);
    close(waiting[1]);
    const bool awaited = await_byte(waiting[0]);
    close(waiting[0]);
    if (!awaited) {
      int status = -1;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      if (WIFEXITED(status) && WEXITSTATUS(status) == kNoStopsInChild) GTEST_SKIP() << kNoStops;
      FAIL() << "the append did not wait for the lock: " << status;
    }
    if (replaced) {
      fs::rename(grown, path);
    } else {
      const std::string bytes = read_file(grown);
      EXPECT_EQ(pwrite(held, bytes.data(), bytes.size(), 0), ssize_t(bytes.size()));
    }
    EXPECT_TRUE(set_lock(held, F_UNLCK));
    close(held);
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(widths_of_pages(path), (std::vector<int>{40, 50, 60}));
  }
}

}  // namespace
}  // namespace eqpx
