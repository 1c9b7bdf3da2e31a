/*
 * Picks the strongest edge row of a profile and a second one apart from it, and follows each back
 * towards the border where the search began.
 */
#include "engine/zones/id_card/edge_candidates.h"

#include <cstdlib>

namespace eqpx {

std::array<EdgePeak, 2> find_edge_candidates(const Vector<int>& profile, int step, int stop,
                                             int apart) {
  const int h = count_of(profile);
  std::array<EdgePeak, 2> edges;
  if (h == 0) return edges;
  const int first = step > 0 ? 0 : h - 1;
  const auto in_range = [&](int r) { return (step > 0 ? r < stop : r > stop) && r >= 0 && r < h; };
  const auto inside = [&](int r) { return r >= 0 && r < h; };
  int strongest = first;
  for (int r = first; in_range(r); r += step) {
    if (profile[r] > profile[strongest]) strongest = r;
  }
  // The run lasts while values reach half the peak. Searching down 0, 3, 6, 10, 4, the peak 10 at
  // row 3 is followed to row 2, as 3 is under half.
  edges[0].peak = profile[strongest];
  edges[0].beats_start = strongest != first;
  int row = strongest;
  while (inside(row - step) && profile[row - step] * 2 >= edges[0].peak) row -= step;
  edges[0].row = inside(row - step) ? row : strongest;  // A run to the border stays at its peak.

  // The second must beat a row near the border, or further in when the first lies near it.
  const int u = edges[0].row;
  const bool near_border = step > 0 ? u <= apart : h - 1 - u <= apart;
  // With 40 rows, the row further in is 9 for tops and 31 for bottoms.
  const int baseline = near_border ? (step > 0 ? h / 4 - 1 : 3 * h / 4 + 1) : first;
  int second = -1;
  for (int r = first; in_range(r); r += step) {
    if (std::abs(r - u) <= apart) continue;
    if (second < 0 || profile[r] > profile[second]) second = r;
  }
  if (second < 0 || !inside(baseline) || profile[second] <= profile[baseline]) return edges;
  const int value = profile[second];
  for (int r = second - step; inside(r); r -= step) {
    // An empty row does not end this run; if the border comes first, the second edge stays at row
    // -1.
    if (profile[r] * 2 < value && profile[r] > 0 && std::abs(r - u) > apart) {
      edges[1] = {r + step, value, true};
      break;
    }
  }
  return edges;
}

}  // namespace eqpx
