// A page is appended where the file stands: the earlier pages are not rewritten, a failure leaves
// the old bytes exactly, what is no regular file is refused unread, and appends to one file take
// turns.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "engine/api/files/tiff_directories.h"
#include "tests/engine/api/api_test_support.h"
#include "tests/engine/api/files/file_size_limit.h"

namespace eqpx {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

constexpr char kMetadata[] = "Metadata Version 1.0:\nArtist: A\nFlash: 1\nGPS Altitude: 7/1\n";

int append(const std::string& path, ImageView page) {
  return EQPX_AppendImageToFile(path.c_str(), EQPX_FILE_TIFF, 80, kMetadata, page.record());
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

using Appends = ApiTest;

TEST_F(Appends, AddThePageAtTheEndAndRewriteOnlyTheLinkToIt) {
  const std::string path = path_of("pages.tif");
  const Image page = random_image({200, 150, 8, 1, 300, 300});
  ASSERT_EQ(append(path, page), 0);
  const ino_t inode = inode_of(path);
  std::vector<long long> written;
  for (int pages = 2; pages <= 80; ++pages) {
    SCOPED_TRACE(testing::Message() << "page " << pages);
    const std::string old = read_file(path);
    const std::optional<long long> before = bytes_written();
    ASSERT_EQ(append(path, page), 0);
    const std::optional<long long> after = bytes_written();
    if (before && after) written.push_back(*after - *before);

    const std::string now = read_file(path);
    ASSERT_GT(now.size(), old.size());
    const auto first = std::ranges::mismatch(old, now).in1 - old.begin();
    const auto last =
        old.rend() -
        std::mismatch(old.rbegin(), old.rend(), now.rbegin() + (now.size() - old.size())).first;
    EXPECT_LE(last - first, 4) << "bytes " << first << " to " << last
                               << " of the old pages changed";
    EXPECT_EQ(inode_of(path), inode);
  }
  EXPECT_EQ(widths_of_pages(path).size(), 80u);
  std::string metadata(1000, '\0');
  eqpx_image_type last;
  EQPX_InitImage(&last);
  ASSERT_EQ(EQPX_ReadImageFromFile(path.c_str(), &last, metadata.data(), 1000, 79, nullptr), 0);
  EQPX_ReleaseImage(&last);
  EXPECT_THAT(metadata, testing::HasSubstr("GPS Altitude: 7/1\n"));

  if (written.empty()) GTEST_SKIP() << "The system does not tell what the process writes.";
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
    for (const auto& [part, limit] : limits) {
      SCOPED_TRACE(testing::Message() << "limit in " << part << ", set-up " << int(setup));
      if (setup == Setup::kSecondName) fs::create_hard_link(path, second_name);
      if (setup == Setup::kReadOnlyFolder) {
        ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
      }
      const ino_t inode = inode_of(path);
      {
        const FileSizeLimit no_further(limit);
        EXPECT_EQ(append(path, page), -11);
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

  const std::string device = memory_device("null");
  if (device.empty()) GTEST_SKIP() << "No device to append to.";
  EXPECT_EQ(append(device, page), -11);
  struct stat facts {};
  EXPECT_TRUE(lstat(device.c_str(), &facts) == 0 && S_ISCHR(facts.st_mode));
}

// As a host, or another program, holds the file that appends lock.
bool set_lock(int file, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return fcntl(file, F_OFD_SETLK, &lock) == 0;
}

// As the system's table of locks shows it.
bool lock_awaited(ino_t inode) {
  std::ifstream locks("/proc/locks");
  const std::string file = ":" + std::to_string(inode) + " ";
  for (std::string line; std::getline(locks, line);) {
    if (line.find("->") != std::string::npos && line.find(file) != std::string::npos) return true;
  }
  return false;
}

TEST_F(Appends, WaitForTheFileLockAndAddToTheFileThePathNamesThen) {
  if (!std::ifstream("/proc/locks")) GTEST_SKIP() << "The system shows no table of locks.";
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
    const ino_t inode = inode_of(path);
    const pid_t child = fork();
    if (child == 0) {
      close(held);
      _exit(-append(path, page_of_width(60)));
    }
    bool awaited = false;
    constexpr int kPatience = 60'000;  // Milliseconds, only for a failure to end.
    for (int waited = 0; waited < kPatience && !(awaited = lock_awaited(inode)); ++waited) {
      usleep(1000);
    }
    EXPECT_TRUE(awaited) << "the append did not wait for the lock";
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
