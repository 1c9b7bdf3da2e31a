// The page segmentation's costly stages on a 2000 x 1500 photograph of a card, each beside the
// OpenCV routine it is measured against, on the same working image and on one thread; and the page
// detector on a camera photograph of a page beside a small scan of a wide step chart.

#include <benchmark/benchmark.h>

#include <numbers>

#include <opencv2/imgproc.hpp>

#include "tests/support/documents.h"
#include "tests/support/scenes.h"
#include "vel/configuration/configuration.h"
#include "vel/xqpx/core/qpx_image.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/color_line_segmentation.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/lines/line_segmentation.h"
#include "vel/xqpx/detection/MRFDetector/PageSegmentation/page_segmentation.h"
#include "vel/xqpx/detection/MRFDetector/mrf_detector.h"

namespace {

using tavex::vel::xqpx::QpxImage;
using tavex::vel::xqpx::detection::LineSegmentation;
using tavex::vel::xqpx::detection::MRFDetector;
using tavex::vel::xqpx::detection::PageSegmentation;
using tavex::vel::xqpx::detection::ProcessInfo;
using tavex::vel::xqpx::detection::detail::ColorLineSegmentaton;

const cv::Size kPhotograph{2000, 1500};
const cv::Size kWorking{566, 424};

// The card turned 7 degrees in the middle of the photograph.
cv::Mat photograph() {
  const cv::Mat card = test_support::render_card(300);
  cv::Point2f corners[4];  // Clockwise from the bottom left.
  cv::RotatedRect(cv::Point2f(kPhotograph / 2), card.size(), 7).points(corners);
  return test_support::photograph(card, kPhotograph,
                                  {corners[1], corners[2], corners[0], corners[3]})
      .image;
}

cv::Mat working() {
  cv::Mat image;
  cv::resize(photograph(), image, kWorking, 0, 0, cv::INTER_LINEAR);
  return image;
}

// The segments of the working image drawn one pixel wide, as the Hough stages see them.
cv::Mat segmentMask() {
  const cv::Mat image = working();
  ColorLineSegmentaton::SegmentLists lists;
  ColorLineSegmentaton::detectColorLineSegments(image, lists, 2, true, 0.05);
  cv::Mat mask = cv::Mat::zeros(image.size(), CV_8UC1);
  LineSegmentation().drawSegments(mask, lists[1], true);
  return mask;
}

void HoughLinesOwn(benchmark::State& state) {
  const cv::Mat mask = segmentMask();
  std::vector<cv::Vec3f> lines;
  for (auto _ : state) {
    lines.clear();
    ColorLineSegmentaton::findHoughLines(mask, 1, 0.008726646f, 70, lines, 150, 0, std::numbers::pi,
                                         false);
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(HoughLinesOwn)->Unit(benchmark::kMillisecond);

void HoughLinesOpenCv(benchmark::State& state) {
  const cv::Mat mask = segmentMask();
  std::vector<cv::Vec3f> lines;
  for (auto _ : state) {
    cv::HoughLines(mask, lines, 1, 0.008726646f, 70);
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(HoughLinesOpenCv)->Unit(benchmark::kMillisecond);

void LineSegmentsOwn(benchmark::State& state) {
  const cv::Mat image = working();
  LineSegmentation segmentation;
  std::vector<cv::Vec4f> segments;
  for (auto _ : state) {
    ProcessInfo info;
    segmentation.process(image, info, true, 0.05, 3, 3);
    segmentation.searchLineSegments(image, info, segments, -1, 15);
    benchmark::DoNotOptimize(segments.data());
  }
}
BENCHMARK(LineSegmentsOwn)->Unit(benchmark::kMillisecond);

void LineSegmentsOpenCv(benchmark::State& state) {
  const cv::Mat image = working();
  cv::Mat grey;
  const cv::Ptr<cv::LineSegmentDetector> detector = cv::createLineSegmentDetector();
  std::vector<cv::Vec4f> segments;
  for (auto _ : state) {
    cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    detector->detect(grey, segments);
    benchmark::DoNotOptimize(segments.data());
  }
}
BENCHMARK(LineSegmentsOpenCv)->Unit(benchmark::kMillisecond);

void OrientationEdges(benchmark::State& state) {
  cv::Mat grey;
  cv::cvtColor(working(), grey, cv::COLOR_BGR2GRAY);
  std::vector<cv::Mat> maps;
  for (auto _ : state) {
    ColorLineSegmentaton::computeHogEdges(grey, maps, false);
    benchmark::DoNotOptimize(maps.data());
  }
}
BENCHMARK(OrientationEdges)->Unit(benchmark::kMillisecond);

// Page segmentation alone, the two single-resolution passes on one thread.
void PageDetection(benchmark::State& state) {
  const cv::Mat image = photograph();
  PageSegmentation segmentation;
  segmentation.detail().settings().useMultiCores = false;
  for (auto _ : state) {
    segmentation.process(image);
    benchmark::DoNotOptimize(segmentation.getCorners().data());
  }
}
BENCHMARK(PageDetection)->Unit(benchmark::kMillisecond);

// Grey, Canny, contours and a polygon fit on the same working image.
void ContourScanner(benchmark::State& state) {
  const cv::Mat image = photograph();
  cv::Mat small, grey, edges;
  std::vector<std::vector<cv::Point>> contours;
  std::vector<cv::Point> polygon;
  for (auto _ : state) {
    cv::resize(image, small, kWorking, 0, 0, cv::INTER_LINEAR);
    cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
    cv::Canny(grey, edges, 50, 150);
    cv::findContours(edges, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    double largest = 0;
    for (const auto& contour : contours) {
      cv::approxPolyDP(contour, polygon, 0.02 * cv::arcLength(contour, true), true);
      if (polygon.size() == 4) largest = std::max(largest, cv::contourArea(polygon));
    }
    benchmark::DoNotOptimize(largest);
  }
}
BENCHMARK(ContourScanner)->Unit(benchmark::kMillisecond);

// A page of prose photographed at 3264 x 2448, a little turned and in perspective.
cv::Mat pagePhotograph() {
  const cv::Mat page = test_support::render_prose_page({1700, 2200});
  return test_support::photograph(page, {3264, 2448},
                                  {cv::Point2f(900, 300), {2400, 380}, {800, 2200}, {2500, 2150}})
      .image;
}

// The page detector as the example host sets it up: straight-line evidence alone, the page
// segmentation's own defaults. The chart's short patch edges weigh less than a sixth of its rules,
// so the line search finds no page and the Hough pass searches its angle groups instead.
void PageDetector(benchmark::State& state) {
  const bool chart = state.range(0) != 0;
  QpxImage image;
  image.detail().mat = chart ? test_support::render_step_chart({300, 75}) : pagePhotograph();
  tavex::vel::configuration::Configuration tree;
  tree.loadFromString(
      L"<Configuration><Section name=\"P\"><Parm name=\"UseCombined\" type=\"bool\" "
      L"value=\"no\"/><Parm name=\"UsePageSegmentationOnly\" type=\"bool\" value=\"yes\"/>"
      L"</Section></Configuration>");
  MRFDetector detector;
  detector.configure(tree, L"P");
  for (auto _ : state) {
    detector.process(image);
    benchmark::DoNotOptimize(detector.getDocument().boundary.corners.data());
  }
  state.SetLabel(chart ? "step chart 300 x 75" : "page photograph 3264 x 2448");
}
BENCHMARK(PageDetector)
    ->ArgName("chart")
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
