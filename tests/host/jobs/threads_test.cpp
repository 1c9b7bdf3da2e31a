// Calls that may overlap. ./dev test threads runs these under ThreadSanitizer.
#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>

#include <atomic>
#include <map>
#include <regex>
#include <semaphore>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/host/support/processing.h"
#include "tests/support/documents.h"

namespace test_support {
namespace {

// OpenCV's worker pool is not built for the race detector, whose reports from inside it would hide
// ours. The scenes are rendered on the calling thread instead.
const int kSequentialRendering = (cv::setNumThreads(0), 0);

TEST(Threads, AFileCallAProcessingCallAndPreviewsRunAtOnce) {
  const Scene scene = lay_on_desk(render_card(200), 4, 100);
  const HostImage photograph = host_image(scene.image);
  std::atomic<bool> processing = true;

  const auto preview = [&] {
    do {
      tetragon_type corners;
      ASSERT_EQ(EQPX_FastCameraPreview({}, 2, nullptr, &corners, photograph), 0);
      EXPECT_NEAR(corners.top_left.x, scene.corners[0].x, 10);
    } while (processing);
  };
  const auto write_and_read = [&] {
    std::vector<unsigned char> file(1 << 20);
    do {
      int size = static_cast<int>(file.size());
      HostImage read;
      ASSERT_EQ(EQPX_WriteImageToBuffer(file.data(), &size, EQPX_FILE_TIFF, 80, "", photograph), 0);
      ASSERT_EQ(EQPX_ReadImageFromBuffer(reinterpret_cast<char*>(file.data()), size, &read, nullptr,
                                         0, 0, nullptr),
                0);
    } while (processing);
  };
  const std::jthread threads[] = {std::jthread(preview), std::jthread(preview),
                                  std::jthread(write_and_read)};

  const std::string saved = testing::TempDir() + "threads-" + std::to_string(getpid()) + ".tif";
  eqpx_image_type input = photograph;
  std::vector<char> report(1 << 16);
  EXPECT_EQ(EQPX_ProcessPage(
                (kCropOperations + "_DoRecognizeTextMP__SaveFrontImage_<" + saved + ">").c_str(),
                report.data(), static_cast<int>(report.size()), &input, nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr, nullptr),
            0);
  processing = false;
  std::remove(saved.c_str());
}

// Each preview prints a line for every stage that it ends, of its own run alone, whatever the
// previews on other threads do meanwhile.
TEST(Threads, PreviewsAtOncePrintEachStageOfTheirOwn) {
  const HostImage photograph = host_image(lay_on_desk(render_card(200), 4, 100).image);
  constexpr int kThreads = 4;
  constexpr int kCallsEach = 15;
  testing::internal::CaptureStdout();
  {
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
      threads.emplace_back([&] {
        for (int call = 0; call < kCallsEach; ++call) {
          tetragon_type corners;
          HostImage drawn;
          EXPECT_EQ(EQPX_FastCameraPreview({}, 2, &drawn, &corners, photograph), 0);
        }
      });
    }
  }
  std::istringstream printed(testing::internal::GetCapturedStdout());

  // One run: its time is its average, its longest and its shortest.
  static const std::regex form(
      R"(    # {2}(40[123]): Number: {5}1  Time: ([ 0-9]{6}\.[0-9]{2}) Avg: ([ 0-9]{6}\.[0-9]{2}) )"
      R"(Max: ([ 0-9]{6}\.[0-9]{2}) \(( {4}1| {3}-1)\) Min: ([ 0-9]{6}\.[0-9]{2}) \( {4}1\) ms)");
  std::map<int, int> lines_of_slot;
  for (std::string line; std::getline(printed, line);) {
    std::smatch match;
    if (!std::regex_match(line, match, form)) {
      ADD_FAILURE() << line;
      continue;
    }
    EXPECT_TRUE(match[2] == match[3] && match[2] == match[4] && match[2] == match[6]) << line;
    ++lines_of_slot[std::stoi(match[1])];
  }
  constexpr int kCalls = kThreads * kCallsEach;
  EXPECT_EQ(lines_of_slot, (std::map<int, int>{{401, kCalls}, {402, kCalls}, {403, kCalls}}));
}

TEST(Threads, AnotherThreadAbortsACall) {
  struct Meeting {
    std::binary_semaphore under_way{0};
    std::binary_semaphore raised{0};
    bool met = false;
  } meeting;
  int abort_flag = 0;
  const std::jthread other([&] {
    meeting.under_way.acquire();
    std::atomic_ref(abort_flag).store(1);
    meeting.raised.release();
  });

  // Holds the call inside page detection until the flag is up.
  const auto wait_for_flag = [](int percent, void* data) {
    auto& meeting = *static_cast<Meeting*>(data);
    if (percent <= 11 || std::exchange(meeting.met, true)) return;
    meeting.under_way.release();
    meeting.raised.acquire();
  };
  HostImage photograph = host_image(lay_on_desk(render_card(200), 4, 100).image);
  char report[4000] = "";
  EXPECT_EQ(ProcessPage(kCropOperations.c_str(), report, sizeof report, &photograph, nullptr,
                        nullptr, nullptr, nullptr, nullptr, wait_for_flag, &meeting, &abort_flag),
            VEQPX_USER_ABORT);
  EXPECT_EQ(process(kCropOperations, photograph).status, 0);
}

}  // namespace
}  // namespace test_support
