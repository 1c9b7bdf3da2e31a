#include "vel/xqpx/Helpers/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>

namespace tavex::vel::xqpx::detail {
namespace {

TEST(ThreadsPool, RunsEveryQueuedTaskBeforeItIsGone) {
  std::atomic<int> done = 0;
  std::mutex mutex;
  std::set<int> workers;
  {
    ThreadPool pool(3);
    EXPECT_EQ(pool.size(), 3);
    for (int task = 0; task < 50; ++task) {
      pool.push([&](int worker) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        {
          std::lock_guard lock(mutex);
          workers.insert(worker);
        }
        ++done;
      });
    }
  }
  EXPECT_EQ(done, 50);
  EXPECT_TRUE(std::all_of(workers.begin(), workers.end(), [](int w) { return w >= 0 && w < 3; }));
}

}  // namespace
}  // namespace tavex::vel::xqpx::detail
