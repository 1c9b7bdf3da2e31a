// The crop of a 12-megapixel photograph with the default operations, file to file, beside an
// OpenCV contour scanner doing the same job in the same run, both on one thread: decode, find the
// page, warp it to its full size and write it as JPEG. The counters give each one's CPU seconds
// per page and their ratio.
#include <benchmark/benchmark.h>

#include <ctime>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "tests/host/support/processing.h"
#include "tests/support/documents.h"
#include "tests/support/temp_folder.h"

namespace test_support {
namespace {

constexpr int kJpegQuality = 80;
constexpr int kReportBytes = 16 << 20;
constexpr int kPages = 5;

double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// A letter page of prose on a grainy desk, in perspective, as a phone's JPEG.
std::string photographed_page(const TempFolder& folder) {
  const cv::Size size = {4032, 3024};
  const cv::Mat page = render_prose_page({2550, 3300}, {.size = 38}, 245);
  const float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
  const Corners corners = {cv::Point2f(0.22f * w, 0.08f * h), cv::Point2f(0.80f * w, 0.10f * h),
                           cv::Point2f(0.18f * w, 0.93f * h), cv::Point2f(0.83f * w, 0.90f * h)};
  cv::Mat photo = photograph(page, size, corners, {.level = 70, .grain = 3}).image;
  light_unevenly(photo, 0.8, 1.05);
  const std::string path = folder.file("photograph.jpg");
  cv::imwrite(path, photo, {cv::IMWRITE_JPEG_QUALITY, 90});
  return path;
}

void crop_with_engine(const std::string& in, const std::string& out) {
  eqpx_image_type photograph{.channels = 3};
  eqpx_image_type page{};
  std::vector<char> report(kReportBytes);
  if (EQPX_ReadImageFromFile(in.c_str(), &photograph, nullptr, 0, 0, nullptr) < 0 ||
      EQPX_ProcessPageEx(kCropOperations.c_str(), report.data(), kReportBytes, &photograph, &page,
                         nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) < 0 ||
      EQPX_WriteImageToFile(out.c_str(), EQPX_FILE_JPEG, kJpegQuality, nullptr, page) < 0) {
    throw std::runtime_error("the engine could not crop the page");
  }
  EQPX_ReleaseImage(&photograph);
  EQPX_ReleaseImage(&page);
}

// The largest four-cornered edge contour of a 500-row copy, warped flat at full size.
void crop_with_contours(const std::string& in, const std::string& out) {
  const cv::Mat image = cv::imread(in);
  const double scale = 500.0 / image.rows;
  cv::Mat small, edges;
  cv::resize(image, small, {}, scale, scale, cv::INTER_AREA);
  cv::GaussianBlur(small, small, {5, 5}, 0);
  cv::Canny(small, edges, 40, 120);
  cv::dilate(edges, edges, {});
  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(edges, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
  std::ranges::sort(contours, std::greater{},
                    [](const std::vector<cv::Point>& c) { return cv::contourArea(c); });
  cv::Mat page = image;
  for (size_t i = 0; i < std::min<size_t>(5, contours.size()); ++i) {
    std::vector<cv::Point> outline;
    cv::approxPolyDP(contours[i], outline, 0.02 * cv::arcLength(contours[i], true), true);
    if (outline.size() != 4) continue;
    std::vector<cv::Point2f> corners;
    for (const cv::Point& p : outline) corners.emplace_back(p.x / scale, p.y / scale);
    const int w = static_cast<int>(cv::norm(corners[0] - corners[1]));
    const int h = static_cast<int>(cv::norm(corners[0] - corners[3]));
    const std::vector<cv::Point2f> target = {
        {0, 0}, {1.0f * w, 0}, {1.0f * w, 1.0f * h}, {0, 1.0f * h}};
    cv::warpPerspective(image, page, cv::getPerspectiveTransform(corners, target), {w, h});
    break;
  }
  cv::imwrite(out, page, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality});
}

void CropAgainstContourScanner(benchmark::State& state) {
  cv::setNumThreads(1);
  start_engine();
  const TempFolder folder;
  const std::string in = photographed_page(folder);
  double ours = 0, peer = 0;
  for (auto _ : state) {
    for (int i = 0; i < kPages; ++i) {
      double start = cpu_seconds();
      crop_with_engine(in, folder.file("ours.jpg"));
      ours += cpu_seconds() - start;
      start = cpu_seconds();
      crop_with_contours(in, folder.file("peer.jpg"));
      peer += cpu_seconds() - start;
    }
  }
  const double pages = static_cast<double>(state.iterations()) * kPages;
  state.counters["ours_s"] = ours / pages;
  state.counters["peer_s"] = peer / pages;
  state.counters["cpu_per_peer"] = ours / peer;
}
BENCHMARK(CropAgainstContourScanner)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace test_support
