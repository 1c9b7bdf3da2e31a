// A host that leaves SIGXFSZ at its default is ended by a write that its size limit would stop, and
// a file written in place keeps its exact old bytes: the limit is asked before any of them changes,
// and a limit lowered after that stops the write before the signal comes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>

#include "tests/engine/api/api_test_support.h"
#include "tests/support/refused_call.h"
#include "tests/support/system_call_steps.h"

namespace eqpx {
namespace {

namespace fs = std::filesystem;
using namespace test_support;

constexpr int kNoCallFilter = 77;

class SizeLimits : public ApiTest {
 protected:
  // The PNG of `image`, as a write makes it.
  std::string encoded(const Image& image) const {
    const std::string path = path_of("encoded");
    EXPECT_EQ(EQPX_WriteImageToFile(path.c_str(), EQPX_FILE_PNG, 90, nullptr, image.record()), 0);
    const std::string bytes = read_file(path);
    fs::remove(path);
    return bytes;
  }
};

// Writes `image` to `path` in a child process under a size limit of `limit` bytes, SIGXFSZ at its
// default, with or without room reserved; answers the child's wait status.
int status_of_write_in_child(const std::string& path, const Image& image, rlim_t limit,
                             bool reserved) {
  const pid_t child = fork();
  if (child == 0) {
    if (!reserved && refuse_call(SYS_fallocate, ENOSYS) != 0) _exit(kNoCallFilter);
    signal(SIGXFSZ, SIG_DFL);
    rlimit bound{};
    getrlimit(RLIMIT_FSIZE, &bound);
    bound.rlim_cur = limit;
    if (setrlimit(RLIMIT_FSIZE, &bound) != 0) _exit(3);
    const int result =
        EQPX_WriteImageToFile(path.c_str(), EQPX_FILE_PNG, 90, nullptr, image.record());
    _exit(result == 0 ? 0 : 1);
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  return status;
}

TEST_F(SizeLimits, EndAHostThatKeepsTheSignalBeforeAnyOldByteOfAFileWrittenInPlaceChanges) {
  const Image new_image = random_image({300, 300, 8, 1, 300, 300}, 2);
  const std::string new_bytes = encoded(new_image);
  const struct {
    const char* what;
    Image old_image;
  } old_files[] = {
      {"a longer old file", random_image({600, 450, 8, 1, 300, 300}, 3)},
      {"a shorter old file", random_image({150, 100, 8, 1, 300, 300}, 4)},
  };
  const std::string target = path_of("old");
  const std::string second_name = path_of("second name");
  bool filtered = true;
  for (const bool reserved : {true, false}) {
    for (const auto& [what, old_image] : old_files) {
      const std::string old_bytes = encoded(old_image);
      // Below both, between the two where the old file is shorter, one byte short of the new
      // content, and exactly as long as it.
      for (const rlim_t limit :
           {std::min(old_bytes.size(), new_bytes.size()) / 2,
            (old_bytes.size() + new_bytes.size()) / 2, new_bytes.size() - 1, new_bytes.size()}) {
        if (limit > new_bytes.size()) continue;  // Between the two only for a shorter file.
        SCOPED_TRACE(testing::Message()
                     << what << ", limit " << limit << (reserved ? "" : ", no room reserved"));
        fs::remove(second_name);
        write_file("old", old_bytes);
        fs::create_hard_link(target, second_name);

        const int status = status_of_write_in_child(target, new_image, limit, reserved);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kNoCallFilter) {
          filtered = false;
          continue;
        }
        const bool fits = limit == new_bytes.size();
        if (fits) {
          EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        } else {
          EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        }
        const std::string& bytes = fits ? new_bytes : old_bytes;
        EXPECT_TRUE(read_file(target) == bytes) << read_file(target).size() << " bytes";
        EXPECT_TRUE(read_file(second_name) == bytes);
      }
    }
  }
  if (!filtered) {
    GTEST_SKIP() << "the kernel filters no system calls here: writes without a reservation not "
                    "tested";
  }
}

// What a child whose limit was lowered during its write exits with, when it lives to exit.
enum ChildExit { kWritten = 0, kRefusedForTheLimit = 1, kOtherwise = 2 };

// Writes `image` over `path` in a child process with SIGXFSZ handled as `handling` and no limit
// to begin with; another thread lowers the limit to `limit` bytes just before the writer's first
// call `lowered_at`, after the writer has asked the limit. Answers the child's wait status.
int status_of_write_with_limit_lowered(const std::string& path, const Image& image,
                                       sighandler_t handling, int lowered_at, rlim_t limit) {
  const pid_t child = fork();
  if (child == 0) {
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    signal(SIGXFSZ, handling);
    int result = 1;
    int reason = 0;
    bool lowered = false;
    const int calls[] = {lowered_at};
    const auto stopped = run_stopping_at_calls(
        calls,
        [&] {
          result = EQPX_WriteImageToFile(path.c_str(), EQPX_FILE_PNG, 90, nullptr, image.record());
          reason = errno;
        },
        [&](const SystemCall&) {
          rlimit bound{};
          if (!std::exchange(lowered, true) && getrlimit(RLIMIT_FSIZE, &bound) == 0) {
            bound.rlim_cur = limit;
            setrlimit(RLIMIT_FSIZE, &bound);
          }
          return 0;
        });
    if (!stopped) _exit(kNoCallFilter);
    _exit(result == 0                        ? kWritten
          : result == -11 && reason == EFBIG ? kRefusedForTheLimit
                                             : kOtherwise);
  }
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  return status;
}

// Another thread lowers the limit between the writer's check and its reservation or its first
// write: the write stops with EFBIG, its old bytes go back, and only then does SIGXFSZ, held back
// on the writing thread meanwhile, take its course.
TEST_F(SizeLimits, ALimitLoweredDuringAWriteInPlaceLeavesTheOldBytesBeforeTheSignalComes) {
  constexpr rlim_t kLoweredLimit = 1000;
  const Image new_image = random_image({300, 300, 8, 1, 300, 300}, 2);
  const struct {
    const char* what;
    Image old_image;
  } old_files[] = {
      {"a longer old file", random_image({700, 600, 8, 1, 300, 300}, 3)},
      {"a shorter old file", random_image({150, 100, 8, 1, 300, 300}, 4)},
  };
  const struct {
    const char* what;
    int call;
  } moments[] = {{"before the reservation", SYS_fallocate}, {"before the write", SYS_pwrite64}};
  const std::string target = path_of("old");
  const std::string second_name = path_of("second name");
  for (const auto& [old_what, old_image] : old_files) {
    const std::string old_bytes = encoded(old_image);
    for (const auto& [when, call] : moments) {
      for (const bool ignored : {false, true}) {
        SCOPED_TRACE(testing::Message() << old_what << ", lowered " << when
                                        << (ignored ? ", the signal ignored" : ""));
        fs::remove(second_name);
        write_file("old", old_bytes);
        fs::create_hard_link(target, second_name);

        const int status = status_of_write_with_limit_lowered(
            target, new_image, ignored ? SIG_IGN : SIG_DFL, call, kLoweredLimit);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kNoCallFilter) {
          GTEST_SKIP() << "the kernel will not stop a thread's calls here";
        }
        if (ignored) {
          EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kRefusedForTheLimit) << status;
        } else {
          EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        }
        EXPECT_TRUE(read_file(target) == old_bytes) << read_file(target).size() << " bytes";
        EXPECT_TRUE(read_file(second_name) == old_bytes);
      }
    }
  }
}

}  // namespace
}  // namespace eqpx
