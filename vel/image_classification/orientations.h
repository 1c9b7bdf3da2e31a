// What the classifier and the matcher share of orientation detection: the quarter turns that a
// setting compares, and the ranking of the results of all turns in one list.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavex::jnx::image_classification::native {

// 1: turn 0; 2: turns 0 and 2; 4: all four turns, or 0 and 2 on a grid that is not square,
// where quarter turns are not defined; any other setting: none.
inline std::vector<int> turnsToCompare(std::int64_t detection, bool squareGrid) {
  switch (detection) {
    case 1:
      return {0};
    case 2:
      return {0, 2};
    case 4:
      return squareGrid ? std::vector<int>{0, 1, 2, 3} : std::vector<int>{0, 2};
    default:
      return {};
  }
}

// Keeps the best `kept` entries (all when there are fewer), best first by `better`.
template <class Entry, class Better>
void keepBest(std::vector<Entry>& entries, std::size_t kept, Better better) {
  kept = std::min(kept, entries.size());
  std::partial_sort(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(kept),
                    entries.end(), better);
  entries.resize(kept);
}

}  // namespace tavex::jnx::image_classification::native
