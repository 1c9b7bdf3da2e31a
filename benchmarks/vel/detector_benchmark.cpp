// One 1280 x 720 frame through each detector, beside a plain OpenCV contour search, on one thread.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <opencv2/imgproc.hpp>

#include "jnx/qpxwrapper/qpx.h"
#include "jnx/utilities/io.h"
#include "tests/support/documents.h"
#include "tests/support/scenes.h"
#include "vel/machine_vision/quality/glare_detector.h"
#include "vel/machine_vision/quality/shadow_detector.h"
#include "vel/machine_vision/tracking/document_tracker.h"
#include "vel/machine_vision/tracking/preview_frame.h"

namespace {

using namespace tavex::vel::machine_vision;

// Times document trackers, a contour-search baseline, preview conversion and the glare and shadow
// checks at one frame size. Inputs are built before the timed loops: frameOf turns a rendered
// document into a BGRA frame, and sampleConfiguration supplies the settings. Track feeds the same
// frame to one tracker again and again, so the tracker's state carries over between frames. The
// setup callback in overManyFrames runs before each benchmark body, so the thread limit and the
// image engine are in place before a tracker is built.
const cv::Size kFrameSize{1280, 720};
// A fixed count, not one the library picks from elapsed time, so that grown_kB covers the same
// number of frames in every Track run.
constexpr int kFrames = 1000;

cv::Mat card() { return test_support::render_card(200); }
cv::Mat cheque() { return test_support::render_cheque(test_support::kChequeCodeLine, 180); }
cv::Mat chequeBack() { return test_support::blank_page({1080, 495}, 230); }
cv::Mat passport() { return test_support::render_mrz_document(test_support::kPassportZone, 180); }

// The document a little askew, at its own size, in the middle of a BGRA frame.
cv::Mat frameOf(const cv::Mat& document) {
  cv::Point2f corners[4];  // Clockwise from the bottom left.
  cv::RotatedRect(cv::Point2f(kFrameSize / 2), document.size(), 1.5f).points(corners);
  // points() gives bottom left, top left, top right, bottom right; indices 1, 2, 0, 3 rearrange
  // them by rows into top left, top right, bottom left, bottom right.
  const test_support::Scene scene = test_support::photograph(
      document, kFrameSize, {corners[1], corners[2], corners[0], corners[3]});
  cv::Mat frame;
  cv::cvtColor(scene.image, frame, cv::COLOR_BGR2BGRA);
  return frame;
}

Configuration sampleConfiguration() {
  Configuration configuration;
  configuration.load(
      tavex::jnx::utilities::Io::fromUTF8(SOURCE_ROOT "/examples/config/live_capture.xml"));
  return configuration;
}

// ru_maxrss is a high-water mark that never falls during the process; Linux gives it in kilobytes.
double peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

void ContourSearch(benchmark::State& state) {
  const cv::Mat frame = frameOf(card());
  cv::Mat gray, smoothed, edges;
  std::vector<std::vector<cv::Point>> contours;
  for (auto _ : state) {
    cv::cvtColor(frame, gray, cv::COLOR_BGRA2GRAY);
    cv::GaussianBlur(gray, smoothed, {5, 5}, 0);
    cv::Canny(smoothed, edges, 40, 120);
    cv::findContours(edges, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
  }
}

// `section` is the detector's in the sample configuration. Also reports how far the process's peak
// memory grows after the first frames. `askEngine` has the image engine read the zone of each
// frame.
void Track(benchmark::State& state, const wchar_t* section, cv::Mat (*document)(),
           bool askEngine = false) {
  Configuration configuration = sampleConfiguration();
  configuration.setBoolValue(L"MrzCorridor.UseMrzDetector", !askEngine);
  // Both overrides have to be made before initialize, which is handed this configuration.
  configuration.setWStringValue(L"Tracker.DetectorConfig", section);
  DocumentTracker tracker;
  tracker.initialize(configuration, L"Tracker");
  if (askEngine) tracker.switches().RunRecognition = true;
  const cv::Mat frame = frameOf(document());
  // Ten untimed frames let first allocations and start-up work happen before the memory baseline
  // is read.
  for (int i = 0; i < 10; ++i) tracker.processFrame(frame);

  const double kilobytesBefore = peakKilobytes();
  for (auto _ : state) tracker.processFrame(frame);
  // Zero means that the loop stayed within the process's highest peak so far, which may stem from
  // a benchmark run earlier.
  state.counters["grown_kB"] = peakKilobytes() - kilobytesBefore;
  if (!tracker.Documents().at(0).m_IsComplete) state.SkipWithError("The document was not found.");
}

void ConvertPreview(benchmark::State& state) {
  // 1280 x 720 x 3 / 2 = 1,382,400 bytes, one and a half per pixel, the size of a 4:2:0 picture.
  const std::vector<uint8_t> bytes(kFrameSize.area() * 3 / 2, 100);
  for (auto _ : state) benchmark::DoNotOptimize(frameOfPreview(bytes, kFrameSize));
}

void GlareAndShadow(benchmark::State& state) {
  const cv::Mat frame = frameOf(card());
  GlareDetector glare;
  ShadowDetector shadow;
  glare.configure(sampleConfiguration(), L"Glare");
  shadow.configure(sampleConfiguration(), L"Shadow");
  for (auto _ : state) {
    // Adding the two results makes both calls feed the one value that the compiler must keep.
    benchmark::DoNotOptimize(glare.detectGlare(frame) + shadow.detectShadows(frame));
  }
}

void overManyFrames(benchmark::internal::Benchmark* benchmark) {
  benchmark->Iterations(kFrames)->Unit(benchmark::kMillisecond)->Setup([](const benchmark::State&) {
    cv::setNumThreads(1);
    tavex::jnx::qpxwrapper::native::Qpx::initialize();
  });
}

BENCHMARK(ContourSearch)->Apply(overManyFrames);
BENCHMARK_CAPTURE(Track, Generic, L"Generic", card)->Apply(overManyFrames);
BENCHMARK_CAPTURE(Track, Corridor, L"Corridor", card)->Apply(overManyFrames);
BENCHMARK_CAPTURE(Track, ChequeFront, L"Cheque", cheque)->Apply(overManyFrames);
BENCHMARK_CAPTURE(Track, ChequeBack, L"ChequeBack", chequeBack)->Apply(overManyFrames);
// The settings of ChequeFront on the blank page of ChequeBack; Track's final check still demands a
// complete document here.
BENCHMARK_CAPTURE(Track, MissedChequeFront, L"Cheque", chequeBack)->Apply(overManyFrames);
BENCHMARK_CAPTURE(Track, Mrz, L"Mrz", passport)->Apply(overManyFrames);
BENCHMARK_CAPTURE(Track, MrzCorridor, L"MrzCorridor", passport)->Apply(overManyFrames);
BENCHMARK_CAPTURE(Track, MrzWithReading, L"Mrz", passport, true)->Apply(overManyFrames);
BENCHMARK_CAPTURE(Track, MrzCorridorByEngine, L"MrzCorridor", passport, true)
    ->Apply(overManyFrames);
BENCHMARK(ConvertPreview)->Apply(overManyFrames);
BENCHMARK(GlareAndShadow)->Apply(overManyFrames);

}  // namespace
