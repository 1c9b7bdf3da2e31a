// The random-field page detector on a 1600 x 1200 photograph, beside OpenCV's GrabCut on the same
// 400 x 300 working image, on one or two threads.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <opencv2/imgproc.hpp>

#include "tests/support/scenes.h"
#include "vel/xqpx/detection/MRFDetector/RandomFields/random_fields.h"

namespace {

using tavex::vel::xqpx::detection::RandomFields;

// Times RandomFields on a synthetic scene, and cv::grabCut on a reduced copy of the same scene.
// Both benchmarks build their input before the loop, so only the detection itself is timed.
// Process turns its argument into an XML configuration that switches multi-core use, and reports
// as a counter how far peak memory rose during the loop.
constexpr int kFrames = 200;

// A noisy white page of 1000 x 700 pixels turned 10 degrees on a brown desk.
cv::Mat pageOnBrown() {
  cv::Mat scene(1200, 1600, CV_8UC3, cv::Scalar(40, 75, 125));
  cv::Point2f corners[4];
  cv::RotatedRect({800, 600}, {1000, 700}, 10).points(corners);
  cv::fillConvexPoly(scene, std::vector<cv::Point>(corners, corners + 4), cv::Scalar(235, 240, 245),
                     cv::LINE_AA);
  test_support::add_noise(scene, 12);
  return scene;
}

tavex::vel::configuration::Configuration settings(bool useMultiCores) {
  tavex::vel::configuration::Configuration configuration;
  configuration.loadFromString(
      std::wstring(
          L"<Configuration><Section name=\"RF\"><Parm name=\"UseMultiCores\" type=\"bool\" "
          L"value=\"") +
      (useMultiCores ? L"yes" : L"no") + L"\"/></Section></Configuration>");
  return configuration;
}

// ru_maxrss is a high-water mark for the whole process, which never falls, so only a difference
// between two readings says anything about the code between them.
double peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

void Process(benchmark::State& state) {
  const cv::Mat scene = pageOnBrown();
  RandomFields fields;
  fields.configure(settings(state.range(0) != 0), L"RF");
  fields.process(scene);  // Warm up before the peak memory is read.
  const double kilobytesBefore = peakKilobytes();
  for (auto _ : state) {
    fields.process(scene);
    benchmark::DoNotOptimize(fields.corners.data());
  }
  // Stays 0 as long as the loop needs no more memory than the process had already reached, the
  // warm-up call included.
  state.counters["grown_kB"] = peakKilobytes() - kilobytesBefore;
}

void GrabCut(benchmark::State& state) {
  const cv::Mat scene = pageOnBrown();
  cv::Mat working;
  cv::resize(scene, working, cv::Size(400, 300), 0, 0, cv::INTER_LINEAR);
  cv::Mat mask, background, foreground;
  for (auto _ : state) {
    // The rectangle leaves an 8-pixel rim (8 + 384 = 392 of 400), which GrabCut takes as certain
    // background. GC_INIT_WITH_RECT rebuilds the mask and models, so no iteration starts from the
    // last one's result.
    cv::grabCut(working, mask, cv::Rect(8, 8, 384, 284), background, foreground, 5,
                cv::GC_INIT_WITH_RECT);
    benchmark::DoNotOptimize(mask.data);
  }
}

BENCHMARK(Process)
    ->ArgName("multi_cores")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(kFrames)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(GrabCut)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
