// The band locator on a passport page at 300 dpi, and the row profile of its rough search beside
// the same profile taken with cv::meanStdDev on a float copy of each segment.

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include "tests/support/documents.h"
#include "tests/support/scenes.h"
#include "vel/mrz/Locator/mrz_locator.h"
#include "vel/mrz/Locator/profiles.h"

namespace {

using namespace tavex::vel::mrz;

// Times the zone locator on a rendered passport page, and two ways of computing a row profile over
// the same strip of that page. The page is rendered once and shared. The OpenCV variant first
// checks that its profile equals the library's, so the two times stand for the same result.
constexpr int kDpi = 300;

const cv::Mat& passportPage() {
  static const cv::Mat page =
      test_support::to_gray(test_support::render_mrz_document(test_support::kPassportZone, kDpi));
  return page;
}

// The strip of the rough row search: the bottom 1.25 inch of the left third.
cv::Rect bandOf(const cv::Mat& page) {
  // 1.25 x 300 = 375 rows, counted up from the bottom edge.
  const int height = static_cast<int>(1.25 * kDpi);
  return {0, page.rows - height, page.cols / 3, height};
}

constexpr int kSegmentWidth = kDpi / 5;

// Averages, for each row, the rounded grey-level deviations of its segments. Columns left over
// after the last whole segment are ignored: a width of 130 with segments of 60 uses 120. The strip
// must hold at least one segment, since the sum is divided by their number.
Profile meanStdDevProfile(const cv::Mat& image, const cv::Rect& strip, int segmentWidth) {
  const int segments = strip.width / segmentWidth;
  Profile profile(strip.height);
  for (int row = 0; row < strip.height; ++row) {
    for (int segment = 0; segment < segments; ++segment) {
      cv::Mat levels;
      image(cv::Rect(strip.x + segment * segmentWidth, strip.y + row, segmentWidth, 1))
          .convertTo(levels, CV_32F);
      cv::Scalar mean, deviation;
      cv::meanStdDev(levels, mean, deviation);
      // Rounds each segment before summing, so deviations of 10.4 and 11.6 count as 10 and 12 and
      // average 11. The order matters because the profiles are compared for exact equality.
      profile[row] += static_cast<int>(static_cast<float>(deviation[0]) + 0.5);
    }
    profile[row] /= segments;
  }
  return profile;
}

void BM_Locate(benchmark::State& state) {
  MRZLocator locator;
  locator.setStandardSizeID(TD3);
  locator.locate(passportPage(), -1);
  // A TD3 zone has two lines; any other count means that the timed loop would measure a failed
  // search.
  if (locator.lineRects.size() != 2) {
    state.SkipWithError("no zone");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(locator.locate(passportPage(), -1));
}
BENCHMARK(BM_Locate)->Unit(benchmark::kMillisecond);

void BM_RowProfile(benchmark::State& state) {
  const cv::Rect band = bandOf(passportPage());
  for (auto _ : state) {
    benchmark::DoNotOptimize(CalculateRowStdDeviations(passportPage(), band, kSegmentWidth));
  }
}
BENCHMARK(BM_RowProfile)->Unit(benchmark::kMicrosecond);

void BM_RowProfileWithMeanStdDev(benchmark::State& state) {
  const cv::Rect band = bandOf(passportPage());
  if (meanStdDevProfile(passportPage(), band, kSegmentWidth) !=
      CalculateRowStdDeviations(passportPage(), band, kSegmentWidth)) {
    state.SkipWithError("the two profiles differ");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(meanStdDevProfile(passportPage(), band, kSegmentWidth));
  }
}
BENCHMARK(BM_RowProfileWithMeanStdDev)->Unit(benchmark::kMicrosecond);

}  // namespace
