// The page clean-up modules on a letter-size colour page at 300 dpi, each beside the binarisation
// of the same page. "vs_binarize" is the module's best time over binarisation's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "engine/modules/module_table.h"
#include "tests/engine/support/images.h"
#include "tests/support/documents.h"

namespace eqpx {
namespace {

// One benchmark's arguments, read by best_time. The page goes in as the front image, and the keys
// are set as defaults before a module runs.
struct Setup {
  // The module's label without its last four characters, as module_named compares it.
  std::string_view module;
  std::vector<std::pair<std::string_view, int>> keys;
  // Also stores the page, mirrored, as the back image.
  bool duplex = false;
  std::string_view before = {};  // Run first, untimed.
  bool empty_paper = false;      // Which every test must scan to its end.
};

// Drawn once, at the first call, and shared by later runs, so that drawing stays out of the timed
// part. 2550 by 3300 pixels are 8.5 by 11 inches at 300 dpi.
const cv::Mat& letter_page() {
  static const cv::Mat page = [] {
    cv::Mat mat = test_support::render_prose_page({2550, 3300}, {}, 235);
    // Black discs 80 pixels across, about a quarter of an inch at 300 dpi, with centres half an
    // inch from the left edge, as punch holes lie.
    for (const int y : {600, 1650, 2700})
      cv::circle(mat, {150, y}, 40, cv::Scalar::all(0), cv::FILLED);
    // OpenCV orders the channels blue, green, red, so this square is red: the one strong colour
    // that is drawn on the page here.
    cv::rectangle(mat, {1500, 300, 450, 450}, cv::Scalar(40, 40, 220), cv::FILLED);
    return mat;
  }();
  return page;
}

const cv::Mat& empty_page() {
  static const cv::Mat page = test_support::blank_page({2550, 3300}, 235);
  return page;
}

// Compares each label without its last four characters, so the name given must leave those out
// too. A name that fits no label ends the whole program, because there would be nothing to time.
const Module& module_named(std::string_view name) {
  for (const Module& module : pipeline_modules()) {
    if (module.label.substr(0, module.label.size() - 4) == name) return module;
  }
  std::abort();
}

// The best time of one run of the module on a fresh store.
double best_time(benchmark::State& state, const Setup& setup, int runs) {
  // Stays infinite if `runs` is 0; the callers here pass 1.
  double best = INFINITY;
  for (int i = 0; i < runs; ++i) {
    // Made anew for each run, so that no run finds the results or settings that an earlier one
    // left.
    SettingsStore store;
    store.set_int(Bag::kDefaults, "input_image_color_format", 1);
    store.set_int(Bag::kDefaults, "output_image_color_format", 1);
    // Set after the two formats above, so that a setup can give one of them another value: the
    // binarisation sets the output format to 3 in place of 1.
    for (const auto& [key, value] : setup.keys) store.set_int(Bag::kDefaults, key, value);
    const cv::Mat& page = setup.empty_paper ? empty_page() : letter_page();
    store.set_image(Bag::kFrontResults, "Image", test_support::to_image(page));
    if (setup.duplex) {
      cv::Mat back;
      // Flip code 1 mirrors left to right, as the print on one side of a sheet appears when seen
      // through from the other.
      cv::flip(page, back, 1);
      store.set_image(Bag::kBackResults, "Image", test_support::to_image(back));
    }
    // Runs on the same store as the timed module, which can so use what this one leaves there. The
    // clock starts only afterwards.
    if (!setup.before.empty() &&
        failed(run_module(store, module_named(setup.before), PageSide::kFront))) {
      state.SkipWithError("the module before failed");
    }
    // Only the module's run and the short search for its name are timed; filling the store and
    // converting the page are over by now.
    const auto start = std::chrono::steady_clock::now();
    if (failed(run_module(store, module_named(setup.module), PageSide::kFront))) {
      state.SkipWithError("the module failed");
    }
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Each iteration runs the module once and then the binarisation once, so that a slow spell of the
// machine tends to touch both. Best times are compared: 30 ms against 20 ms gives a "vs_binarize"
// of 1.5.
void module_against_binarization(benchmark::State& state, const Setup& setup) {
  const Setup binarize = {"CBinarize", {{"output_image_color_format", 3}}};
  double ours = INFINITY;
  double theirs = INFINITY;
  for (auto _ : state) {
    const double time = best_time(state, setup, 1);
    // Reports the module's time alone, which needs UseManualTime at the registration; otherwise
    // the time shown would take in the page's preparation and the binarisation.
    state.SetIterationTime(time);
    ours = std::min(ours, time);
    theirs = std::min(theirs, best_time(state, binarize, 1));
  }
  state.counters["binarize_ms"] = 1e3 * theirs;
  state.counters["vs_binarize"] = ours / theirs;
}

BENCHMARK_CAPTURE(module_against_binarization, punch_holes,
                  Setup{"CHoleDet", {{"QPX.Fill.Holes.Enable", 1}}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
// The detection runs first and untimed, so the figure is the filling's alone. One key is set for
// both modules.
BENCHMARK_CAPTURE(module_against_binarization, hole_fill,
                  Setup{"CHoleFil", {{"QPX.Fill.Holes.Enable", 1}}, false, "CHoleDet"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(module_against_binarization, blank_page,
                  Setup{"CBlkPage", {{"QPX.Blank.Page.Deletion.Enable", 1}}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(module_against_binarization, empty_page,
                  Setup{.module = "CBlkPage",
                        .keys = {{"QPX.Blank.Page.Deletion.Enable", 1}},
                        .empty_paper = true})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(module_against_binarization, blank_sheet_with_bleed_through,
                  Setup{"CBlkPage", {{"QPX.Blank.Page.Deletion.Enable", 1}}, true})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(module_against_binarization, color_detection,
                  Setup{"CColrDet", {{"ColorDetect.Enable", 1}}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(module_against_binarization, color_dropout,
                  Setup{"CColrDrp", {{"CColrDrp.Enable", 1}}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK_CAPTURE(module_against_binarization, bleach,
                  Setup{"CBleach", {{"Color.BackgroundBleach.Enable", 1}}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace eqpx
