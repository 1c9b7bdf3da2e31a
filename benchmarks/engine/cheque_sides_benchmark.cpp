// The search for a cheque's sides at its dearest: no code line to narrow the angles, and a desk so
// grainy that edge pixels lie all over it.

#include <benchmark/benchmark.h>

#include "engine/codeline/sides/cheque_sides.h"
#include "tests/engine/support/images.h"
#include "tests/support/documents.h"
#include "tests/support/scenes.h"

namespace eqpx {
namespace {

void ChequeSidesWithoutCodeLine(benchmark::State& state) {
  using namespace test_support;
  const Desk desk = {.grain = static_cast<int>(state.range(0))};
  const Image image =
      to_image(lay_on_desk(render_cheque(kChequeCodeLine, 250), 5, 150, desk).image);
  const check_settings_typeQPX settings = init_check_settings();
  for (auto _ : state) {
    check_info_type info{};
    tetragon_sides_type sides;
    benchmark::DoNotOptimize(detect_check_boundaries(image, settings, {}, info, sides));
  }
}
BENCHMARK(ChequeSidesWithoutCodeLine)->Arg(2)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eqpx
