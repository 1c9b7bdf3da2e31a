/*
 * Exercises the engine's start and stop calls, the memory pool a caller may hand it, and the
 * numbered timers. The timer test and the plain lifecycle test run in the shared process, so they
 * first put the engine into the state they need. The two pool tests do their work in a child
 * process and bring one yes or no back as its exit code.
 */
#include <gmock/gmock.h>

#include <ctime>
#include <vector>

#include "tests/host/support/host.h"

namespace test_support {
namespace {

TEST(Lifecycle, CallsWorkOnlyBetweenStartAndStop) {
  for (int round = 0; round < 2; ++round) {
    HostImage image;
    // An earlier test may have left the engine running, so the refusals need this stop. In the
    // second round it also undoes the first round's start, which shows that the engine can be
    // started again.
    EQPX_Shutdown();
    EXPECT_EQ(EQPX_CreateImage(&image, 8, 1, 5, 5, 200, 200, 1), -1000);
    EXPECT_EQ(EQPX_StartTimer(0), -1000);
    ASSERT_GE(EQPX_Init({}), 0);
    ASSERT_EQ(EQPX_CreateImage(&image, 8, 1, 5, 5, 200, 200, 1), 0);
    EXPECT_EQ(cv::countNonZero(image.mat()), 0);
  }
}

// A pool lasts as long as its process, so this runs in a process of its own.
TEST(LifecycleDeathTest, ImagesComeFromThePool) {
  const auto use_pool = [] {
    static std::vector<unsigned char> pool(16 << 20);
    EQPX_Shutdown();
    HostImage small, large;
    // The large image needs 3000 x 3000 x 3 = 27,000,000 bytes and cannot fit in 16 MB; the small
    // one needs 270,000. Asking for the large one first shows that a failed request leaves the
    // pool usable.
    return EQPX_Init({static_cast<int>(pool.size()), pool.data()}) >= 0 &&
           EQPX_CreateImage(&large, 24, 3, 3000, 3000, 300, 300, 0) == EQPX_IP_MEMORY_ALLOC_ERROR &&
           EQPX_CreateImage(&small, 24, 3, 300, 300, 300, 300, 0) == 0 &&
           small.pixels > &pool.front() && small.pixels < &pool.back();
  };
  EXPECT_EXIT(_exit(use_pool() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(LifecycleDeathTest, StartFailsInAPoolTooSmallForTheNetworksAndSucceedsInALargerOne) {
  const auto start_twice = [] {
    static std::vector<unsigned char> pool(4 << 20);
    EQPX_Shutdown();
    // Both starts get the same buffer and only the stated size differs, 614,400 bytes against 4
    // MB.
    return EQPX_Init({600 << 10, pool.data()}) == EQPX_IP_MEMORY_ALLOC_ERROR &&
           EQPX_Init({static_cast<int>(pool.size()), pool.data()}) >= 0;
  };
  EXPECT_EXIT(_exit(start_twice() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST(Timers, AddUpTheHostsRuns) {
  start_engine();
  EXPECT_EQ(EQPX_StartTimer(100), VEQPX_IP_IMAGE_PARAM_ERROR);
  for (int run = 0; run < 2; ++run) {
    EQPX_StartTimer(5);
    // Spins for 2 ms by std::clock, so the two runs together make the 4 ms expected below.
    for (const auto from = std::clock(); std::clock() - from < CLOCKS_PER_SEC / 500;) {
    }
    EQPX_StopTimer(5);
  }
  double milliseconds = 0;
  ASSERT_EQ(EQPX_GetTimer(5, &milliseconds), 0);
  EXPECT_GE(milliseconds, 4);

  testing::internal::CaptureStdout();
  // Timer 6 is not started here and must print nothing, or the captured text would not begin with
  // timer 5's line.
  EQPX_PrintTimer(6, nullptr);
  EQPX_PrintTimer(5, nullptr);
  EXPECT_THAT(testing::internal::GetCapturedStdout(),
              testing::StartsWith("    #    5: Number:     2  Time:"));
}

}  // namespace
}  // namespace test_support
