// The frame-edge and MRZ detectors beside what they are built on, in the same run: the frame-edge
// search on one and on four workers beside the bare OpenCV edge and line transforms of its four
// luma boxes, the MRZ detector beside the bare zone search of the image engine, and its own zone
// search beside the binarisations and labelling that it is built on.

#include <benchmark/benchmark.h>

#include <opencv2/imgproc.hpp>

#include "jnx/qpxwrapper/qpx.h"
#include "tests/support/documents.h"
#include "tests/vel/xqpx/detection/FARDetector/frame_scene.h"
#include "vel/xqpx/detection/FARDetector/far_detector.h"
#include "vel/xqpx/detection/FARDetector/far_detector_detail.h"
#include "vel/xqpx/detection/MrzDetector/mrz_detector.h"
#include "vel/xqpx/detection/MrzDetector/mrz_detector_detail.h"

namespace {

using namespace tavex::vel::xqpx;
using tavex::vel::configuration::Configuration;

// OpenCV runs each call on its caller's thread: its own threads would blur the comparison, and a
// shared pool of one would make the frame-edge workers queue for it.
[[maybe_unused]] const bool kOneThread = (cv::setNumThreads(0), true);
[[maybe_unused]] const bool kEngine = tavex::jnx::qpxwrapper::native::Qpx::initialize() >= 0;

QpxImage imageOf(const cv::Mat& mat) {
  QpxImage image;
  image.detail().mat = mat;
  return image;
}

Configuration frameSettings(int threads) {
  Configuration tree;
  tree.loadFromString(
      L"<Configuration><Section name=\"F\">"
      L"<Parm name=\"DetectorType\" type=\"string\" value=\"FARDetector\"/>"
      L"<Parm name=\"TargetFrameX\" type=\"float\" value=\"100\"/>"
      L"<Parm name=\"TargetFrameY\" type=\"float\" value=\"100\"/>"
      L"<Parm name=\"TargetFrameW\" type=\"float\" value=\"1000\"/>"
      L"<Parm name=\"TargetFrameH\" type=\"float\" value=\"600\"/>"
      L"<Parm name=\"ConcurrentThreadsCount\" type=\"int\" value=\"" +
      std::to_wstring(threads) + L"\"/></Section></Configuration>");
  return tree;
}

void BM_FrameEdgeProcess(benchmark::State& state) {
  const QpxImage scene = imageOf(detection::testing::cardAtFrame().image);
  detection::FARDetector detector;
  detector.configure(frameSettings(static_cast<int>(state.range(0))), L"F");
  for (auto _ : state) detector.process(scene);
}
BENCHMARK(BM_FrameEdgeProcess)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same four boxes at the same working scale, their luma planes through OpenCV alone.
void BM_OpenCvEdgesAndLinesOfTheFourBoxes(benchmark::State& state) {
  const cv::Mat scene = detection::testing::cardAtFrame().image;
  detection::FARDetector detector;
  detector.configure(frameSettings(1), L"F");
  float scale = 0;
  const auto set = detector.detail().grabDetectionBoxes(scene, scale);
  cv::Mat dx, dy, edges;
  std::vector<cv::Vec2f> lines;
  for (auto _ : state) {
    for (int side = 0; side < 4; ++side) {
      const cv::Mat& plane = set.samples.planes[side][0];
      const double centre = side < 2 ? CV_PI / 2 : CV_PI;
      cv::Sobel(plane, dx, CV_16S, 1, 0, 7);
      cv::Sobel(plane, dy, CV_16S, 0, 1, 7);
      cv::Canny(dx, dy, edges, 10, 30);
      cv::HoughLines(edges, lines, 1, CV_PI / 180, std::max(plane.rows, plane.cols) / 6, 0, 0,
                     centre - 5 * CV_PI / 180, centre + 5 * CV_PI / 180);
      benchmark::DoNotOptimize(lines.data());
    }
  }
}
BENCHMARK(BM_OpenCvEdgesAndLinesOfTheFourBoxes)->Unit(benchmark::kMillisecond);

cv::Mat passportOnDesk() {
  const cv::Mat page = test_support::render_mrz_document(test_support::kPassportZone, 300);
  cv::Mat desk(page.rows + 400, page.cols + 400, CV_8UC3, cv::Scalar(40, 45, 50));
  page.copyTo(desk(cv::Rect(200, 200, page.cols, page.rows)));
  return desk;
}

void BM_MrzDetectorProcess(benchmark::State& state) {
  const QpxImage scene = imageOf(passportOnDesk());
  Configuration tree;
  tree.loadFromString(
      L"<Configuration><Section name=\"M\">"
      L"<Parm name=\"DetectorType\" type=\"string\" value=\"MrzDetector\"/>"
      L"<Parm name=\"MaxSideSize\" type=\"int\" value=\"2000\"/></Section></Configuration>");
  detection::MrzDetector detector;
  detector.configure(tree, L"M");
  for (auto _ : state) detector.process(scene);
}
BENCHMARK(BM_MrzDetectorProcess)->Unit(benchmark::kMillisecond);

void BM_EngineFindMrzLine(benchmark::State& state) {
  const cv::Mat scene = passportOnDesk();
  for (auto _ : state) {
    mrz_info_type info{};
    info.detect_orientation = info.read_characters = info.read_mrz = info.find_document = 1;
    tavex::jnx::qpxwrapper::native::QpxImage image;
    image.fromMat(scene, false, false, 100);
    benchmark::DoNotOptimize(tavex::jnx::qpxwrapper::native::Qpx::findMrzLine(image, &info));
  }
}
BENCHMARK(BM_EngineFindMrzLine)->Unit(benchmark::kMillisecond);

// A grey 1280 x 720 frame with a passport page in it.
cv::Mat passportFrame() {
  cv::Mat grey, frame;
  cv::cvtColor(passportOnDesk(), grey, cv::COLOR_BGR2GRAY);
  cv::resize(grey, frame, {1280, 720}, 0, 0, cv::INTER_AREA);
  return frame;
}

void BM_OwnZoneSearch(benchmark::State& state) {
  const cv::Mat frame = passportFrame();
  Configuration tree;
  tree.loadFromString(
      L"<Configuration><Section name=\"M\">"
      L"<Parm name=\"DetectorType\" type=\"string\" value=\"MrzDetector\"/>"
      L"<List name=\"MRZLines\"><Parm type=\"int\" value=\"2\"/></List>"
      L"<List name=\"MRZCharacters\"><Parm type=\"int\" value=\"44\"/></List>"
      L"</Section></Configuration>");
  detection::MrzDetector detector;
  detector.configure(tree, L"M");
  // Characters of this frame are about half the least size of the defaults.
  detector.detail().sizeFactor = 0.5f;
  int layout = -1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        detector.detail().detectMrz(frame, {2}, {44}, layout, false).Lines().size());
  }
}
BENCHMARK(BM_OwnZoneSearch)->Unit(benchmark::kMillisecond);

void BM_OpenCvThreeBinarisationsAndLabels(benchmark::State& state) {
  const cv::Mat frame = passportFrame();
  cv::Mat binary, labels, stats, centroids;
  for (auto _ : state) {
    for (const auto& [block, constant] : {std::pair{47, 27.0}, {23, 32.0}, {45, 65.0}}) {
      cv::adaptiveThreshold(frame, binary, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV,
                            block, constant);
      benchmark::DoNotOptimize(cv::connectedComponentsWithStats(binary, labels, stats, centroids));
    }
  }
}
BENCHMARK(BM_OpenCvThreeBinarisationsAndLabels)->Unit(benchmark::kMillisecond);

}  // namespace
