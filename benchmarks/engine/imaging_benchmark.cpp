// The image operations that decide the engine's speed, each beside OpenCV's nearest one on one
// thread. The arguments are megapixels and channels; "vs_opencv" is our time over OpenCV's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "engine/imaging/bitonal/regions.h"
#include "engine/imaging/filter/smooth.h"
#include "engine/imaging/measure/color_clusters.h"
#include "engine/imaging/rotate/quarter_turn.h"
#include "engine/imaging/rotate/resample.h"
#include "engine/imaging/scale/scale.h"
#include "engine/imaging/tone/convert.h"
#include "engine/imaging/tone/local_contrast.h"
#include "tests/engine/support/images.h"
#include "tests/support/documents.h"
#include "tests/support/scenes.h"

namespace eqpx {
namespace {

// The same page of text for both sides, and places for results that the caller makes.
struct Workload {
  // The first argument is megapixels, the second channels. One page of 2000 by 1500 is 3
  // megapixels, so 12 gives sqrt(12 / 3) = 2 tiles each way, 4000 by 3000. Only 3 times a square
  // number comes out exactly: 6 would round to one tile and still count as 6 in
  // "ms_per_megapixel".
  explicit Workload(const benchmark::State& state) {
    const int tiles = static_cast<int>(std::lround(std::sqrt(state.range(0) / 3.0)));
    mat = cv::repeat(test_support::render_prose_page({2000, 1500}), tiles, tiles);
    if (state.range(1) == 1) mat = test_support::to_gray(mat);
    image = test_support::to_image(mat);
    // Has the input's format; a benchmark whose result has another format must replace it or bring
    // its own.
    result = make_image(image.format());
  }

  cv::Mat mat;
  cv::Mat mat_result;
  Image image;
  Image result;
};

// Runs the two in turn and compares their best times, which a busy machine disturbs least.
template <class Ours, class Theirs>
void compare(benchmark::State& state, Ours ours, Theirs theirs) {
  // Makes OpenCV run its parallel loops on the calling thread. The setting holds for the whole
  // process, not for this benchmark only.
  cv::setNumThreads(0);
  // The cast lets it time work that answers a status and work that answers nothing alike.
  const auto seconds = [](auto work) {
    const auto start = std::chrono::steady_clock::now();
    static_cast<void>(work());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double our_best = INFINITY;
  double their_best = INFINITY;
  for (auto _ : state) {
    const double time = seconds(ours);
    // Only our time becomes the benchmark's; OpenCV's shows in the counters alone.
    state.SetIterationTime(time);
    our_best = std::min(our_best, time);
    their_best = std::min(their_best, seconds(theirs));
  }
  // With bests of 6 ms for ours and 4 ms for OpenCV's on 3 megapixels, the counters are 2, 4 and
  // 1.5.
  state.counters["ms_per_megapixel"] = 1e3 * our_best / static_cast<double>(state.range(0));
  state.counters["opencv_ms"] = 1e3 * their_best;
  state.counters["vs_opencv"] = our_best / their_best;
}

// Our scalers and turns make their results, so OpenCV's do too.
void scale(benchmark::State& state, double factor) {
  Workload w(state);
  compare(
      state,
      [&] {
        Image scaled;
        return scale_image(w.image, factor, factor, scaled);
      },
      [&] {
        cv::Mat scaled;
        // The empty size has OpenCV work it out from the factors: 0.41 makes 820 by 615 of 2000 by
        // 1500.
        cv::resize(w.mat, scaled, {}, factor, factor, cv::INTER_AREA);
      });
}

void quarter_turn(benchmark::State& state) {
  Workload w(state);
  compare(
      state,
      [&] {
        Image turned;
        return rotate_image_cw90(w.image, turned);
      },
      [&] { test_support::quarter_turned(w.mat, 1); });
}

void rotate_area(benchmark::State& state) {
  Workload w(state);
  // OpenCV counts positive angles counter-clockwise, so -3 turns clockwise, here about the top
  // left corner. The matrix is made once, outside the timing.
  const cv::Mat turn = cv::getRotationMatrix2D({0, 0}, -3, 1);
  compare(
      state, [&] { return rotate_image_area(w.image, {.angle = 3}, w.result); },
      [&] { cv::warpAffine(w.mat, w.mat_result, turn, w.mat.size()); });
}

void gray_conversion(benchmark::State& state) {
  Workload w(state);
  // The workload's own result has three channels here, so it gives way to a gray one. OpenCV's
  // conversion refuses a one-channel input, which is why this is registered for three channels
  // only.
  w.result = make_image(w.image.format().as_gray());
  compare(
      state, [&] { return convert_to_gray_weighted(w.image, {}, w.result); },
      [&] { cv::cvtColor(w.mat, w.mat_result, cv::COLOR_BGR2GRAY); });
}

void blur(benchmark::State& state) {
  Workload w(state);
  compare(
      state, [&] { return blur_3x3_binomial(w.image, w.result); },
      [&] {
        // For a 3 by 3 kernel, a sigma of 0 gives the weights 1/4, 1/2, 1/4 each way, which are
        // the binomial ones: 1/4 for the centre and 1/16 for a corner.
        cv::GaussianBlur(w.mat, w.mat_result, {3, 3}, 0);
      });
}

// With the finding of the runs.
void regions(benchmark::State& state) {
  Workload w(state);
  const Image bitonal = test_support::to_bitonal(w.mat);
  // OpenCV labels the pixels that are not zero, so the dark ones are picked out as ink. Both
  // bitonal images are ready before the timing, and the comparison needs a one-channel page.
  const cv::Mat ink = w.mat < 128;
  region_list_type found;
  cv::Mat stats;
  cv::Mat centres;
  compare(
      state, [&] { return find_connected_regions(bitonal, found); },
      [&] { cv::connectedComponentsWithStats(ink, w.mat_result, stats, centres); });
}

// The dominant colours of each block of 128 pixels, as the paper's illumination is measured.
void color_histograms(benchmark::State& state) {
  Workload w(state);
  constexpr int kBlock = 128;
  BackgroundColors colors;
  const int channels[] = {0, 1, 2};
  // 32 bins over 256 levels are 8 levels each, and 32 x 32 x 32 = 32,768 cells over the three
  // channels.
  const int bins[] = {32, 32, 32};
  const float range[] = {0, 256};
  const float* ranges[] = {range, range, range};
  cv::Mat counts;
  // Visits whole blocks only, and the same ones for both sides: 15 by 11 on a page of 2000 by
  // 1500, leaving out 80 columns at the right and 92 rows at the bottom.
  const auto each_block = [&](auto work) {
    for (int top = 0; top + kBlock <= w.image.height(); top += kBlock) {
      for (int left = 0; left + kBlock <= w.image.width(); left += kBlock) work(top, left);
    }
    return Status::kOk;
  };
  compare(
      state,
      [&] {
        return each_block([&](int top, int left) {
          const ImageView block = ImageView(w.image).band(top, top + kBlock - 1);
          // A start and a stop for each of the block's 128 rows, all equal, so that the region is
          // upright like OpenCV's. Making the two vectors counts in our time.
          const Vector<int> shifted_starts(kBlock, left), shifted_stops(kBlock, left + kBlock);
          static_cast<void>(build_color_histograms(block, {shifted_starts, shifted_stops}, {},
                                                   {2, 40, 3, 60}, colors));
        });
      },
      [&] {
        return each_block([&](int top, int left) {
          const cv::Mat block = w.mat(cv::Rect(left, top, kBlock, kBlock));
          cv::calcHist(&block, 1, channels, cv::Mat(), counts, 3, bins, ranges);
        });
      });
}

// Against OpenCV's thresholding by the mean of a window of the same size.
void local_contrast(benchmark::State& state) {
  Workload w(state);
  Image bitonal = make_image(w.image.format().as_bitonal());
  compare(
      state,
      [&] {
        return threshold_local_contrast(w.image, {300, 100, 60}, bitonal);
      },
      [&] {
        // A pixel turns white if it is above the mean of its 7 by 7 window less 10: with a mean of
        // 200, 191 turns white and 190 black. OpenCV takes only one channel here, hence the
        // registration for gray alone.
        cv::adaptiveThreshold(w.mat, w.mat_result, 255, cv::ADAPTIVE_THRESH_MEAN_C,
                              cv::THRESH_BINARY, 7, 10);
      });
}

// Registers each size with each channel count, so <1, 3> makes four runs and <3> two.
// UseManualTime is needed because compare sets the time itself, and 8 iterations give each side 8
// tries at its best.
template <int... kChannels>
void at_both_sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgsProduct({{3, 12}, {kChannels...}})
      ->UseManualTime()
      ->Iterations(8)
      ->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(scale, reduce_by_2, 0.5)->Apply(at_both_sizes<1, 3>);
BENCHMARK_CAPTURE(scale, reduce_by_4, 0.25)->Apply(at_both_sizes<1, 3>);
BENCHMARK_CAPTURE(scale, by_area, 0.41)->Apply(at_both_sizes<1, 3>);
BENCHMARK(quarter_turn)->Apply(at_both_sizes<1, 3>);
BENCHMARK(rotate_area)->Apply(at_both_sizes<1, 3>);
BENCHMARK(gray_conversion)->Apply(at_both_sizes<3>);
BENCHMARK(blur)->Apply(at_both_sizes<1, 3>);
BENCHMARK(regions)->Apply(at_both_sizes<1>);
BENCHMARK(color_histograms)->Apply(at_both_sizes<3>);
BENCHMARK(local_contrast)->Apply(at_both_sizes<1>);

}  // namespace
}  // namespace eqpx
