// Reading a passport and a cheque from photographs of about two megapixels.
#include <benchmark/benchmark.h>

#include "engine/codeline/cheque/find_check_info.h"
#include "engine/codeline/mrz/find_mrz_info.h"
#include "engine/text/network/network_registry.h"
#include "tests/engine/support/images.h"
#include "tests/support/documents.h"
#include "tests/support/scenes.h"

namespace eqpx {
namespace {

// Used both to render the document and to label the photograph, so that the resolution the reader
// is told agrees with the size of the print.
constexpr int kDpi = 250;

// Loads the networks and makes the photograph before the loop, so that neither is timed. `read`
// gets the same image in each iteration, and the same `sides` to write to.
template <class Read>
void read_photograph(benchmark::State& state, const cv::Mat& document, Read read) {
  if (failed(load_char_networks())) return state.SkipWithError("no networks");
  const Image image =
      test_support::to_image(test_support::lay_on_desk(document, 5, 200).image, kDpi);
  tetragon_sides_type sides;
  for (auto _ : state) benchmark::DoNotOptimize(read(image, sides));
}

// The two registrations differ only in `find_document`, so the difference between their times is
// what that flag adds to the reading.
void passport(benchmark::State& state, int find_document) {
  read_photograph(state, test_support::render_mrz_document(test_support::kPassportZone, kDpi),
                  [&](ImageView image, tetragon_sides_type& sides) {
                    // Made anew for each call, so that no reading starts from what the last one
                    // put in it.
                    mrz_info_type info{.read_mrz = 1, .find_document = find_document};
                    return find_mrz_info(image, init_mrz_settings(), info, sides);
                  });
}
BENCHMARK_CAPTURE(passport, zone, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(passport, zone_and_sides, 1)->Unit(benchmark::kMillisecond);

// As for the passport: the flag is the only difference between the two registrations, and `info`
// starts afresh in each call.
void cheque(benchmark::State& state, int find_sides) {
  read_photograph(state, test_support::render_cheque(test_support::kChequeCodeLine, kDpi),
                  [&](ImageView image, tetragon_sides_type& sides) {
                    check_info_type info{.read_text = 1, .find_check_sides = find_sides};
                    return find_check_info(image, init_check_settings(), info, sides);
                  });
}
BENCHMARK_CAPTURE(cheque, code_line, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cheque, code_line_and_sides, 1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eqpx
