// Whole jobs in ever less memory: each succeeds or says so, leaks nothing, and spoils no later
// call.
#include <gtest/gtest.h>

#include <functional>

#include "engine/api/eqpx.h"
#include "tests/engine/support/images.h"
#include "tests/support/documents.h"
#include "tests/support/scenes.h"

namespace eqpx {
namespace {

using namespace test_support;

// Returns a status, and what it made as text.
using Job = std::function<int(std::string& result)>;

// Each test gives the engine a pool of its own and replays one job while a ballast block leaves it
// less and less room.
class SmallPool : public testing::Test {
 protected:
  SmallPool() {
    EQPX_Shutdown();
    EXPECT_EQ(EQPX_Init({static_cast<int>(pool_.size()), pool_.data()}), 0);
  }
  // pool_ is a member, so its memory is freed only after this body has made the engine let go of
  // it.
  ~SmallPool() override {
    EQPX_Shutdown();
    pool_uninstall();
  }

  // Adds halving steps, 64 MiB, 32 MiB and so on down to one byte, and keeps each step with which
  // engine_malloc still grants the sum. Each probe is freed at once, so nothing stays allocated.
  size_t largest_block() const {
    size_t size = 0;
    for (size_t step = pool_.size(); step > 0; step /= 2) {
      if (void* block = engine_malloc(size + step)) engine_free(block), size += step;
    }
    return size;
  }

  void squeeze(const Job& job) {
    // Taken before the first run, so that run too must give back all it took.
    const size_t room = largest_block();
    std::string with_plenty, result;
    ASSERT_EQ(job(with_plenty), 0);
    int refusals = 0;
    // With 64,000,000 bytes of room the job gets 16,000,000, then 12,800,000, then 10,240,000, and
    // so on.
    for (size_t left = room / 4; left > 100; left = left * 4 / 5) {
      void* ballast = engine_malloc(room - left);
      const int status = job(result);
      engine_free(ballast);
      refusals += status == EQPX_IP_MEMORY_ALLOC_ERROR;
      ASSERT_TRUE(status == EQPX_IP_MEMORY_ALLOC_ERROR || (status == 0 && result == with_plenty))
          << "status " << status << " in " << left << " bytes";
      ASSERT_EQ(largest_block(), room) << "a leak in " << left << " bytes";
    }
    // Without a refusal the loop never starved the job and proved nothing.
    EXPECT_GT(refusals, 0);
    EXPECT_EQ(job(result), 0);
    EXPECT_EQ(result, with_plenty);
  }

  void squeeze_processing(const char* operations, const cv::Mat& pixels) {
    const Image image = to_image(pixels);
    squeeze([&](std::string& report) {
      eqpx_image_type input = image.record(), output{};
      // squeeze compares all 65,536 characters, so leftovers of an earlier run would count as a
      // difference.
      report.assign(1 << 16, '\0');
      const int status =
          EQPX_ProcessPage(operations, report.data(), count_of(report), &input, &output, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr);
      // Released after a failure too, since squeeze measures the pool after each run.
      EQPX_ReleaseImage(&output);
      return status;
    });
  }

  std::vector<char> pool_ = std::vector<char>(64 << 20);
};

TEST_F(SmallPool, Crop) {
  squeeze_processing("_DeviceType_2_DoCropCorrection__DoSkewCorrectionPage_",
                     lay_on_desk(render_card(200), 4, 100).image);
}

TEST_F(SmallPool, Binarize) {
  squeeze_processing("_DeviceType_0_DoNoPageDetection__DoBinarization__Do90DegreeRotation_4",
                     render_prose_page({700, 500}));
}

TEST_F(SmallPool, Text) {
  squeeze_processing("_DeviceType_0_DoNoPageDetection__DoBinarization__DoRecognizeTextMP_",
                     to_gray(render_prose_page({700, 400})));
}

TEST_F(SmallPool, MachineReadableZone) {
  const Image image = to_image(lay_on_desk(render_mrz_document(kIdCardZone, 220), 4, 60).image);
  squeeze([&](std::string& line) {
    mrz_info_type zone{.read_mrz = 1, .find_document = 1};
    const int status = EQPX_GetMRZInfo(&zone, image.record());
    line = zone.lines[0].text;
    return status;
  });
}

}  // namespace
}  // namespace eqpx
