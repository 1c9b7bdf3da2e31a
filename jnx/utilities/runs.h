// Cuts a sequence into runs of neighbours, such as boxes into rows and words into segments.
#pragma once

#include <cstddef>
#include <vector>

namespace tavex::jnx::utilities {

// Appends the runs of `items` to `runs`: one starts at the first item and at each next item for
// which `isBreak(previous, next)` holds. An empty sequence appends nothing.
template <class Sequence, class Test>
void appendRuns(const Sequence& items, Test&& isBreak, std::vector<Sequence>& runs) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i == 0 || isBreak(items[i - 1], items[i])) runs.emplace_back();
    runs.back().push_back(items[i]);
  }
}

}  // namespace tavex::jnx::utilities
