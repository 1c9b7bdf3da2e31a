// Characters per second through the sampler and the networks.
#include <benchmark/benchmark.h>

#include "engine/text/network/char_classifier.h"
#include "engine/text/network/glyph_templates.h"
#include "tests/engine/support/images.h"
#include "tests/support/text_renderer.h"

namespace eqpx {
namespace {

// A bitonal page and the box of its one letter, whose right and bottom edges are the last pixels
// inside it.
struct Letter {
  Image image;
  Rect box;
};

// A capital of 12 points at 300 dpi.
Letter print_letter() {
  cv::Mat page(100, 100, CV_8UC1, cv::Scalar(255));
  const cv::Rect ink = test_support::draw_text(page, "R", {20, 70});
  // OpenCV's br() lies one pixel past the rectangle, so 1 comes off: ink from x = 20 and 30 wide
  // has its br() at 50 and its last column at 49.
  return {test_support::to_bitonal(page), {ink.x, ink.y, ink.br().x - 1, ink.br().y - 1}};
}

void sample(benchmark::State& state) {
  const Letter letter = print_letter();
  for (auto _ : state) benchmark::DoNotOptimize(sample_char_grid(letter.image, letter.box));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(sample);

// One item is one call, however much work `sampling` asks of it, so the rates of the three
// registrations compare as characters per second.
void classify(benchmark::State& state, int slot, const Sampling& sampling) {
  const Letter letter = print_letter();
  for (auto _ : state) {
    benchmark::DoNotOptimize(classify_char_with_net(slot, letter.image, letter.box, sampling));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(classify, mrz_one_look, char_slot::kMrz, kBandSampling);
BENCHMARK_CAPTURE(classify, detector_four_turns, char_slot::kOcrbDetector, kFontDetectorSampling);
BENCHMARK_CAPTURE(classify, text_five_shifts, char_slot::kGeneric, kTextSampling);

void match_templates(benchmark::State& state) {
  const Letter letter = print_letter();
  // Sampled once before the loop, so that only the matching is timed; the sampling has its own
  // benchmark above.
  const CharGrid grid = sample_char_grid(letter.image, letter.box);
  for (auto _ : state) benchmark::DoNotOptimize(match_glyph_template(grid));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(match_templates);

}  // namespace
}  // namespace eqpx
