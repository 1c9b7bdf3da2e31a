// Reading a passport's machine-readable zone from a photograph saved as PNG, as the capture example
// does it, beside Tesseract reading the whole image as its command line does, both on one thread
// in the same run. Each starts and stops per image, as each command does. The counters give each
// one's CPU seconds per image and their ratio.
#include <benchmark/benchmark.h>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <dlfcn.h>

#include <ctime>
#include <fstream>
#include <memory>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <span>
#include <stdexcept>

#include "tests/host/support/host.h"
#include "tests/support/documents.h"
#include "tests/support/scenes.h"
#include "tests/support/temp_folder.h"

namespace test_support {
namespace {

constexpr int kDpi = 250;
constexpr int kImages = 3;

double cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// A passport page a little askew on a desk, about 1,400 pixels across.
std::string photographed_passport(const TempFolder& folder) {
  const cv::Mat page = render_mrz_document(kPassportZone, kDpi);
  const std::string path = folder.file("passport.png");
  cv::imwrite(path, lay_on_desk(page, 4, 80).image, {cv::IMWRITE_PNG_COMPRESSION, 1});
  return path;
}

// As `capture mrz IMAGE`: the engine started, the file decoded, the zone read, the engine stopped.
Lines read_with_engine(const std::string& path) {
  if (EQPX_Init({}) < 0) throw std::runtime_error("the engine cannot start");
  Lines lines;
  {
    HostImage photograph;
    photograph.channels = 3;
    mrz_info_type info{};
    info.read_mrz = info.repair_check_digits = 1;
    if (EQPX_ReadImageFromFile(path.c_str(), &photograph, nullptr, 0, 0, nullptr) < 0 ||
        EQPX_GetMRZInfo(&info, photograph) < 0 || !info.found) {
      throw std::runtime_error("the engine found no zone");
    }
    for (const auto& line : std::span(info.lines, info.line_count)) lines.emplace_back(line.text);
  }
  EQPX_Shutdown();
  return lines;
}

// Tesseract's OpenMP runtime read OMP_THREAD_LIMIT when it was loaded, before this program began.
// With no active level allowed, each of its parallel regions runs on the calling thread alone.
void one_thread_for_tesseract() {
  using SetLevels = void (*)(int);
  const auto set = reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
  if (set != nullptr) set(0);
}

int thread_count() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("Threads:")) return std::stoi(line.substr(8));
  }
  return 0;
}

// As `tesseract IMAGE -`: English loaded, the file decoded, its page segmented automatically and
// all its text read.
void read_with_tesseract(const std::string& path) {
  tesseract::TessBaseAPI api;
  if (api.Init(TESSDATA_FOLDER, "eng") != 0) throw std::runtime_error("Tesseract cannot start");
  api.SetPageSegMode(tesseract::PSM_AUTO);
  Pix* image = pixRead(path.c_str());
  if (image == nullptr) throw std::runtime_error("Tesseract cannot read " + path);
  api.SetImage(image);
  const std::unique_ptr<char[]> text(api.GetUTF8Text());
  pixDestroy(&image);
  if (text == nullptr) throw std::runtime_error("Tesseract read nothing");
}

void ZoneAgainstTesseract(benchmark::State& state) {
  cv::setNumThreads(1);
  one_thread_for_tesseract();
  const TempFolder folder;
  const std::string path = photographed_passport(folder);
  double ours = 0, peer = 0;
  for (auto _ : state) {
    for (int i = 0; i < kImages; ++i) {
      double start = cpu_seconds();
      const Lines zone = read_with_engine(path);
      ours += cpu_seconds() - start;
      if (zone != kPassportZone) throw std::runtime_error("the engine misread the zone");
      start = cpu_seconds();
      read_with_tesseract(path);
      peer += cpu_seconds() - start;
    }
  }
  if (thread_count() != 1) throw std::runtime_error("the readers ran on more than one thread");
  const double images = static_cast<double>(state.iterations()) * kImages;
  state.counters["ours_s"] = ours / images;
  state.counters["peer_s"] = peer / images;
  state.counters["cpu_per_peer"] = ours / peer;
}
BENCHMARK(ZoneAgainstTesseract)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace test_support
