/*
 * Finds the text rows of a zone by lowering an ink threshold step by step and keeping the group of
 * neighbouring runs whose height comes closest to the expected one with the fewest empty rows
 * inside.
 */
#include "engine/zones/form/ink_rows.h"

#include <cstdlib>

#include "engine/core/bits.h"
#include "engine/imaging/measure/profiles.h"
#include "engine/zones/common/line_alignment.h"

namespace eqpx {
namespace {

constexpr int kFirstThreshold = 20;
constexpr int kGoodEnoughCost = 2;

}  // namespace

InkRunSpan search_ink_run_span(std::span<const int> profile, int threshold, int expected) {
  const int n = count_of(profile);
  InkRunSpan best{0, n - 1, expected};
  if (n < 2) return best;
  const InkRuns runs = find_ink_runs(profile, threshold);
  if (runs.count() == 0) return best;
  const auto height = [&](int i) { return runs.ends[i] - runs.starts[i] + 1; };
  best = {runs.starts[0], runs.ends[0], std::abs(height(0) - expected)};
  // Tries each group of consecutive runs. With 20 rows expected, runs 10-19 and 23-32 cost 10 each
  // alone, but together 3 for the gap and 0 for the height, so 10-32 wins.
  for (int k = 0; k < runs.count(); ++k) {
    int64_t gaps = 0, heights = 0;
    for (int m = k; m < runs.count(); ++m) {
      if (m > k) gaps += runs.starts[m] - runs.ends[m - 1] - 1;
      heights += height(m);
      const int64_t cost = gaps + std::llabs(heights - expected);
      if (cost < best.cost) best = {runs.starts[k], runs.ends[m], static_cast<int>(cost)};
    }
  }
  return best;
}

TextBlock find_zone_ink_rows(ImageView zone_bitonal, int expected) {
  const int rows = zone_bitonal.height();
  Vector<int> counts(rows, 0);
  for (int y = 0; y < rows; ++y) {
    counts[y] = count_black(zone_bitonal.row(y), 0, zone_bitonal.width() - 1);
  }
  const Vector<int> profile = smooth_int_profile(counts, 1);
  InkRunSpan best{0, rows - 1, 0};
  bool any = false;
  for (int threshold = kFirstThreshold; threshold >= 0; --threshold) {
    const InkRunSpan found = search_ink_run_span(profile, threshold, expected);
    // The strict comparison leaves a tie with the higher threshold, which was tried first.
    if (!any || found.cost < best.cost) {
      best = found;
      any = true;
      if (found.cost <= kGoodEnoughCost) break;
    }
  }
  TextBlock block{0, rows - 1};
  if (best.start < best.end) {
    // An edge counts as found only when the span stops short of the zone's border; otherwise the
    // caller has to choose the edge.
    block = {best.start, best.end, best.start > 0, best.end < rows - 1};
  }
  return block;
}

}  // namespace eqpx
