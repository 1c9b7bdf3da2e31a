// Grid features of a full page beside OpenCV's area resize to the same grid, and one sweep of the
// dual coordinate trainer beside one pass of its dot products over flat arrays; one thread.

#include <benchmark/benchmark.h>

#include <boost/numeric/ublas/vector_sparse.hpp>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <random>

#include "jnx/qpxwrapper/qpx.h"
#include "vel/classification/svm/dual_coordinate_descent.h"
#include "vel/image_classification/image_feature_extractor.h"

namespace {

using namespace tavex::vel::classification::svm;
using tavex::jnx::image_classification::native::ImageFeatureExtractor;
using tavex::jnx::qpxwrapper::native::QpxImage;

const cv::Size kPageSize{2480, 3508};  // A4 at 300 dpi
constexpr std::size_t kGrid = 25;
constexpr std::size_t kExamples = 20000;
constexpr std::size_t kDimension = 6409;
// Exact for each example, not an average: FlatDotPass steps through its arrays by this number.
constexpr std::size_t kEntriesPerExample = 30;

cv::Mat page() {
  cv::Mat pixels(kPageSize, CV_8UC4);
  // The upper bound is exclusive, so the bytes cover 0 to 255.
  cv::randu(pixels, cv::Scalar::all(0), cv::Scalar::all(256));
  return pixels;
}

void ExtractDense(benchmark::State& state) {
  cv::setNumThreads(1);
  // The library may call this function several times while it settles on an iteration count; the
  // static starts the engine on the first call only.
  static const bool started = tavex::jnx::qpxwrapper::native::Qpx::initialize() >= 0;
  benchmark::DoNotOptimize(started);
  const cv::Mat pixels = page();
  QpxImage image;
  // The pixels are not copied, so `pixels` must outlive `image`; declared earlier, it is destroyed
  // later.
  image.fromMat(pixels, false, false, 300);
  ImageFeatureExtractor extractor;
  extractor.setReducedSize(kGrid, kGrid);
  for (auto _ : state) benchmark::DoNotOptimize(extractor.extractDense(image));
}
BENCHMARK(ExtractDense)->Unit(benchmark::kMillisecond);

void ResizeArea(benchmark::State& state) {
  cv::setNumThreads(1);
  const cv::Mat pixels = page();
  cv::Mat grid;
  for (auto _ : state) {
    // Each cell averages 2480 / 25 = 99.2 by 3508 / 25 = 140.32 pixels, about 13,900 in all, with
    // cell borders that cut through pixels.
    cv::resize(pixels, grid, cv::Size(kGrid, kGrid), 0, 0, cv::INTER_AREA);
    benchmark::DoNotOptimize(grid.data);
  }
}
BENCHMARK(ResizeArea)->Unit(benchmark::kMillisecond);

struct Problem {
  std::vector<FeatureVector> features;
  std::vector<float> labels;
};

const Problem& problem() {
  static const Problem made = [] {
    Problem p;
    std::mt19937 random(11);
    std::uniform_int_distribution<std::size_t> index(0, kDimension - 1);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (std::size_t i = 0; i < kExamples; ++i) {
      // A repeated index overwrites its value without raising the stored count, so filling goes on
      // until 30 different positions are set.
      FeatureVector x(kDimension);
      while (x.nnz() < kEntriesPerExample) x(index(random)) = value(random);
      p.features.push_back(x);
      // Labels alternate, giving 10,000 examples of each class.
      p.labels.push_back(i % 2 == 0 ? 1.0f : -1.0f);
    }
    return p;
  }();
  return made;
}

void L2DSweep(benchmark::State& state) {
  const Problem& p = problem();
  std::vector<float> alphas(kExamples), weights(kDimension);
  // Built once, ahead of the loop, so each timed sweep goes on from where the one before left the
  // trainer, not from zero.
  DualCoordinateDescent descent(FlatSamples(p.features), p.labels, {1, 1}, false, alphas, weights);
  SweepOrder random(5);
  for (auto _ : state) benchmark::DoNotOptimize(descent.sweep(random));
}
BENCHMARK(L2DSweep)->Unit(benchmark::kMillisecond);

void FlatDotPass(benchmark::State& state) {
  const Problem& p = problem();
  std::vector<std::uint32_t> indexes;
  std::vector<float> values;
  // Lays the entries end to end: example n takes positions 30n to 30n + 29, so example 2 has 60 to
  // 89 and no table of offsets is needed.
  for (const FeatureVector& x : p.features) {
    for (auto entry = x.begin(); entry != x.end(); ++entry) {
      indexes.push_back(static_cast<std::uint32_t>(entry.index()));
      values.push_back(*entry);
    }
  }
  std::vector<float> weights(kDimension, 0.5f);
  for (auto _ : state) {
    double total = 0;
    for (std::size_t i = 0; i < indexes.size(); i += kEntriesPerExample) {
      double sum = 0;
      for (std::size_t k = i; k < i + kEntriesPerExample; ++k)
        sum += weights[indexes[k]] * values[k];
      total += sum;
    }
    // Uses the sum, so the compiler cannot drop the 20,000 * 30 = 600,000 products behind it.
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK(FlatDotPass)->Unit(benchmark::kMillisecond);

}  // namespace
