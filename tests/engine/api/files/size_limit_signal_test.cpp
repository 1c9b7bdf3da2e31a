// A host that leaves SIGXFSZ at its default is ended by a write that its size limit would stop, and
// a file written in place keeps its exact old bytes: the limit is asked before any of them changes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "tests/engine/api/api_test_support.h"
#include "tests/support/refused_call.h"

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

}  // namespace
}  // namespace eqpx
