// What the runs' ledger keeps of the names it handed out goes once they have gone: a page that
// names its output again and again, or whose runs fail again and again, leaves the services'
// memory where it was; and a kit that runs two starts at once, each failing with no output as the
// next is started, keeps the ledger as small in its ten-thousandth round as in its first.
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "taken_starts.h"
#include "test_host.h"
#include "tests/support/temp_folder.h"
#include "webshellplugin/bridge/engines/engines.h"
#include "webshellplugin/standin/environment.h"
#include "webshellplugin/standin/error_codes.h"
#include "webshellplugin/standin/image_processor.h"
#include "webshellplugin/standin/thread_role.h"

namespace webshell::testing {
namespace {

// A few hundred kilobytes: what the allocator itself may keep of its own as the calls come.
constexpr std::size_t kAllowedGrowth = 300 * 1024;
constexpr int kChanges = 100'000;
constexpr int kFailedRuns = 10'000;

std::size_t bytesInUse() { return mallinfo2().uordblks; }

// 100,000 changes of the output's file with nothing under way and 10,000 runs that fail, the
// recorded answers emptied as they come, leave the memory in use within a few hundred kilobytes
// of where it was after a first round of each.
TEST(LedgerMemory, ChangesAndFailedRunsKeepNothingOfTheirNames) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own books, which mallinfo2 does not see";
#endif
  test_support::TempFolder place;
  std::filesystem::create_directories(place.path() + "/Documents");
  std::filesystem::create_directories(place.path() + "/tmp");
  std::unique_ptr<TestHost> host =
      fileOutputHost(std::make_unique<standin::Environment>(), place.path());
  standin::ImageProcessor& processor = host->kit().processor();
  const std::string input = "[\"" + host->storePicture(testPicture(2, 2)) + "\"]";
  const auto change = [&](int index) {
    host->call("qagSpecifyProcessedImageFilePath",
               "[\"out/p" + std::to_string(index % 2) + ".png\"]", "C");
  };
  const auto failedRun = [&] {
    processor.scriptProcessingFailure(standin::kFileWriteFailed);
    host->call("qagProcessImage", input, "R");
    host->settle();
  };
  for (int index = 0; index < 100; ++index) {
    change(index);
    failedRun();
  }
  host->delegate().clear();
  const std::size_t before = bytesInUse();

  for (int index = 0; index < kChanges; ++index) {
    change(index);
    if (index % 1000 == 999) host->delegate().clear();
  }
  for (int index = 0; index < kFailedRuns; ++index) {
    failedRun();
    if (index % 100 == 99) {
      EXPECT_EQ(host->answersFor("R").size(), 100u);
      host->delegate().clear();
    }
  }
  host->settle();
  host->delegate().clear();
  const std::size_t after = bytesInUse();
  EXPECT_LT(after, before + kAllowedGrowth) << "grew by " << (after - before) << " bytes";
  EXPECT_FALSE(host->services().engines().isProcessing());
}

// Accepts every start, as a kit that runs them side by side, and ends a run when the test says,
// with a failure that names no output.
class SideBySideStarts : public TakenStarts {
 public:
  using TakenStarts::TakenStarts;
  void failOne() {
    const standin::ThreadRoleScope role(standin::ThreadRole::Kit);
    if (const auto delegate = listener().lock())
      delegate->imageOut(standin::kFileWriteFailed, "", nullptr);
  }

 private:
  int start(std::shared_ptr<kit::tvxQAFImage>, Configuration) override { return standin::kSuccess; }
};

class SideBySideKit : public standin::Environment {
 public:
  kit::tvxQAGImageProcessor& imageProcessorInstance() override { return processor; }
  SideBySideStarts processor{*this};
};

// 10,000 rounds of a start into a named file and a failure, naming no output, of the run before:
// every round leaves as little in the ledger as the first (a count of what each round's work goes
// through), memory stays within a few hundred kilobytes, and the runs end.
TEST(LedgerMemory, StartsSideBySideWhoseFailuresNameNothingKeepTheLedgerSmall) {
  constexpr int kRounds = 10'000;
  constexpr std::size_t kMostKept = 16;
  test_support::TempFolder place;
  std::filesystem::create_directories(place.path() + "/Documents");
  std::filesystem::create_directories(place.path() + "/tmp");
  auto owned = std::make_unique<SideBySideKit>();
  SideBySideStarts& kit = owned->processor;
  std::unique_ptr<TestHost> host = fileOutputHost(std::move(owned), place.path());
  ASSERT_TRUE(host->answer("qagSpecifyProcessedImageFilePath", R"(["out/p.png"])", "C").ok());
  const std::string input = "[\"" + host->storePicture(testPicture(2, 2)) + "\"]";
  const bridge::tvxPGEngines& engines = host->services().engines();
  const auto round = [&] {
    host->call("qagProcessImage", input, "R");
    host->settle();
    kit.failOne();
  };
  host->call("qagProcessImage", input, "R");
  host->settle();
  for (int index = 0; index < 100; ++index) round();
  host->delegate().clear();
  const std::size_t before = bytesInUse();
  std::size_t mostKept = 0;
  for (int index = 0; index < kRounds; ++index) {
    round();
    mostKept = std::max(mostKept, engines.keptOfRuns());
    if (index % 100 == 99) host->delegate().clear();
  }
  EXPECT_LE(mostKept, kMostKept);
  kit.failOne();
  host->settle();
  host->delegate().clear();
  const std::size_t after = bytesInUse();
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
  // The sanitizers' allocators keep their own books, which mallinfo2 does not see.
  EXPECT_LT(after, before + kAllowedGrowth) << "grew by " << (after - before) << " bytes";
#endif
  (void)before;
  (void)after;
  EXPECT_FALSE(host->services().engines().isProcessing());
}

}  // namespace
}  // namespace webshell::testing
