// The stand-in recorder's store file when a write into it fails: each row recorded is stored
// whole once, in the order of recording, however far the failed write got and whether or not
// the store could be trimmed back.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_conditions.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/standin/app_statistics.h"
#include "webshellplugin/standin/error_codes.h"

namespace webshell::testing {
namespace {

// While it lives, the file may only grow: it can be neither trimmed nor replaced.
class AppendOnly {
 public:
  explicit AppendOnly(const std::string& path) : file_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    int flags = 0;
    if (file_ < 0 || ::ioctl(file_, FS_IOC_GETFLAGS, &flags) != 0) return;
    flags |= FS_APPEND_FL;
    set_ = ::ioctl(file_, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ~AppendOnly() {
    int flags = 0;
    if (set_ && ::ioctl(file_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_APPEND_FL;
      ::ioctl(file_, FS_IOC_SETFLAGS, &flags);
    }
    if (file_ >= 0) ::close(file_);
  }
  AppendOnly(const AppendOnly&) = delete;
  AppendOnly& operator=(const AppendOnly&) = delete;
  bool set() const { return set_; }

 private:
  int file_;
  bool set_ = false;
};

// Tells the test at each step of a write, on the writing thread.
class WriteSteps : public kit::tvxQAMAppStatisticsDelegate {
 public:
  explicit WriteSteps(std::function<void(int progress)> step) : step_(std::move(step)) {}
  void writeFileStatusEvent(int status, int progress, int, const std::string&) override {
    if (status == kit::kStatisticsInProgress) step_(progress);
  }
  void exportStatusEvent(int, int, int, const std::string&) override {}
  void sizeThresholdReached(int, std::int64_t) override {}

 private:
  std::function<void(int)> step_;
};

// Rows long enough that a limit of some hundred bytes cuts the write inside one.
std::string responseOf(int sequence) { return "response-" + std::to_string(sequence) + "-padding"; }

struct Store {
  Store() {
    EXPECT_EQ(recorder.initAppStats(path), standin::kSuccess);
    recorder.startRecord();
  }
  void record(int count) {
    for (int row = 0; row < count; ++row) {
      kit::tvxQAMAppStatsSessionEvent event;
      event.type = "tap";
      event.response = responseOf(++recorded);
      ASSERT_EQ(recorder.logSessionEvent(event), standin::kSuccess);
    }
  }
  std::string content() const {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The sequence numbers of the whole rows, in the store's order, and the count of other lines.
  std::pair<std::vector<int>, int> rows() const {
    std::vector<int> whole;
    int torn = 0;
    std::istringstream lines(content());
    for (std::string line; std::getline(lines, line);) {
      const int sequence = std::atoi(line.c_str());
      if (sequence > 0 && line == Store::line(sequence)) {
        whole.push_back(sequence);
      } else {
        ++torn;
      }
    }
    return {whole, torn};
  }
  std::int64_t size() const { return static_cast<std::int64_t>(content().size()); }
  // The row recorded as `sequence`, as the store holds it, without its line break.
  static std::string line(int sequence) {
    return std::to_string(sequence) + ",,SessionEvent,,tap," + responseOf(sequence);
  }

  test_support::TempFolder folder;
  const std::string path = folder.file("s.csv");
  standin::AppStatistics recorder;
  int recorded = 0;
};

std::vector<int> oneTo(int last) {
  std::vector<int> sequence(last);
  for (int i = 0; i < last; ++i) sequence[i] = i + 1;
  return sequence;
}

TEST(StatisticsStore, AFailedWriteThatCannotBeTrimmedKeepsEachRowOnceAndTheNextStartsALine) {
  Store store;
  store.record(50);
  ASSERT_EQ(store.recorder.writeToFile(), standin::kSuccess);
  store.record(200);
  {
    const AppendOnly appendOnly(store.path);
    if (!appendOnly.set())
      GTEST_SKIP() << "this file system or user cannot make a file append-only";
    {
      const FileSizeLimit limit(static_cast<rlim_t>(store.size() + 1013));
      EXPECT_EQ(store.recorder.writeToFile(), standin::kStatisticsFileFailed);
    }
    // The write was cut inside a row, and the row's start stays on the store.
    ASSERT_NE(store.content().back(), '\n');
    EXPECT_EQ(store.rows().second, 1);
    EXPECT_EQ(store.recorder.writeToFile(), standin::kSuccess);
  }
  EXPECT_EQ(store.content().back(), '\n');
  const auto [whole, torn] = store.rows();
  EXPECT_EQ(whole, oneTo(250));
  EXPECT_EQ(torn, 1);
  EXPECT_EQ(store.recorder.ramSize(), 0);
}

// A write onto a store that cannot be trimmed is cut at each byte around the end of one row: two
// bytes short of its line break, one short (the row lacks only its line break), at it and just
// past it. Each row is stored once, and only a row that lost more than its line break is torn.
TEST(StatisticsStore, AWriteCutAroundARowsEndStoresEachRowOnce) {
  struct Cut {
    int fromLineEnd;
    int torn;
  };
  for (const Cut cut : {Cut{-2, 1}, Cut{-1, 0}, Cut{0, 0}, Cut{1, 1}}) {
    SCOPED_TRACE("cut " + std::to_string(cut.fromLineEnd) + " from the end of row 52's line");
    Store store;
    store.record(50);
    ASSERT_EQ(store.recorder.writeToFile(), standin::kSuccess);
    store.record(200);
    std::int64_t lineEnd = store.size();
    for (int sequence = 51; sequence <= 52; ++sequence)
      lineEnd += static_cast<std::int64_t>(Store::line(sequence).size()) + 1;
    {
      const AppendOnly appendOnly(store.path);
      if (!appendOnly.set())
        GTEST_SKIP() << "this file system or user cannot make a file append-only";
      {
        const FileSizeLimit limit(static_cast<rlim_t>(lineEnd + cut.fromLineEnd));
        EXPECT_EQ(store.recorder.writeToFile(), standin::kStatisticsFileFailed);
      }
      EXPECT_EQ(store.size(), lineEnd + cut.fromLineEnd);
      EXPECT_EQ(store.recorder.writeToFile(), standin::kSuccess);
    }
    const auto [whole, torn] = store.rows();
    EXPECT_EQ(whole, oneTo(250));
    EXPECT_EQ(torn, cut.torn);
    EXPECT_EQ(store.content().back(), '\n');
  }
}

// The rows of a failed write go back before those recorded while it ran.
TEST(StatisticsStore, RowsRecordedDuringAFailedWriteFollowItsRows) {
  Store store;
  store.record(3);
  ASSERT_EQ(store.recorder.writeToFile(), standin::kSuccess);
  store.record(3);
  auto steps = std::make_shared<WriteSteps>([&](int progress) {
    if (progress == 50) store.record(2);
  });
  store.recorder.setDelegate(steps);
  {
    const FileSizeLimit limit(static_cast<rlim_t>(store.size()));
    EXPECT_EQ(store.recorder.writeToFile(), standin::kStatisticsFileFailed);
  }
  store.recorder.setDelegate({});
  EXPECT_EQ(store.rows(), std::make_pair(oneTo(3), 0));
  ASSERT_EQ(store.recorder.writeToFile(), standin::kSuccess);
  EXPECT_EQ(store.rows(), std::make_pair(oneTo(8), 0));
}

}  // namespace
}  // namespace webshell::testing
