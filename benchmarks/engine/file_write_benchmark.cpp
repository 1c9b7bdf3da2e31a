// What whole-file writes, TIFF appends and the page processing's saves cost, in the folder that
// FILE_WRITE_FOLDER names (the working folder without it): run it once on a disk and once on a
// tmpfs to see what flushing the new bytes costs. Each iteration is 100 calls.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/api/eqpx.h"
#include "scratch_folder.h"
#include "tests/engine/support/images.h"
#include "tests/support/refused_call.h"

namespace eqpx {
namespace {

namespace fs = std::filesystem;

constexpr int kCalls = 100;

// The benchmark's files.
class Folder : public ScratchFolder {
 public:
  Folder() : ScratchFolder("writes") {}
};

void check(int status) {
  if (status != 0) std::abort();
}

// A page of noise, so that its PNG is as large as a photograph's, about 3 MB.
void BM_ReplacePng(benchmark::State& state) {
  const Folder folder;
  const Image page = test_support::random_image({1000, 1000, 24, 3, 300, 300});
  const std::string path = folder.file("page.png");
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      check(EQPX_WriteImageToFile(path.c_str(), EQPX_FILE_PNG, 80, nullptr, page.record()));
    }
  }
}
BENCHMARK(BM_ReplacePng)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same page over a file with a second name, which is written in place: with the room reserved
// (argument 0), or kept old bytes where the file system reserves none (1).
void BM_WritePngInPlace(benchmark::State& state) {
  const Folder folder;
  const Image page = test_support::random_image({1000, 1000, 24, 3, 300, 300});
  const std::string path = folder.file("page.png");
  check(EQPX_WriteImageToFile(path.c_str(), EQPX_FILE_PNG, 80, nullptr, page.record()));
  fs::create_hard_link(path, folder.file("second name"));
  const auto writes = [&] {
    for (int i = 0; i < kCalls; ++i) {
      check(EQPX_WriteImageToFile(path.c_str(), EQPX_FILE_PNG, 80, nullptr, page.record()));
    }
  };
  for (auto _ : state) {
    if (state.range(0) == 0) {
      writes();
      continue;
    }
    std::thread([&] {
      if (refuse_call(SYS_fallocate, ENOSYS) != 0) std::abort();
      writes();
    }).join();
  }
}
BENCHMARK(BM_WritePngInPlace)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_AppendTiff(benchmark::State& state) {
  const Folder folder;
  const Image page = test_support::random_image({1000, 1000, 8, 1, 300, 300});
  const std::string path = folder.file("pages.tif");
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      check(EQPX_AppendImageToFile(path.c_str(), EQPX_FILE_TIFF, 80,
                                   "Metadata Version 1.0:\nArtist: A\n", page.record()));
    }
  }
}
BENCHMARK(BM_AppendTiff)->Unit(benchmark::kMillisecond)->Iterations(1);

// A page processing that does nothing but save its front image.
void BM_ProcessAndSave(benchmark::State& state) {
  const Folder folder;
  Image page = test_support::random_image({1000, 1000, 24, 3, 300, 300});
  const std::string operations = "_SaveFrontImage_<" + folder.file("front.png") + ">";
  std::string report(1 << 18, '\0');
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i) {
      eqpx_image_type front = page.record();
      check(EQPX_ProcessPage(operations.c_str(), report.data(), static_cast<int>(report.size()),
                             &front, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr));
    }
  }
}
BENCHMARK(BM_ProcessAndSave)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace eqpx
