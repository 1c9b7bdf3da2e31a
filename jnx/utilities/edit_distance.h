// The edit distance of two texts, narrow or wide.
#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace tavex::jnx::utilities {

// The fewest insertions, deletions and substitutions that turn one text into the other.
// Characters are compared exactly. `Text` is a string or a string view. `row` is scratch space,
// which a loop over many texts can reuse.
template <class Text>
uint32_t editDistance(const Text& first, const Text& second, std::vector<uint32_t>& row) {
  // row[j] is the distance between what has been seen of `first` and j characters of `second`.
  row.resize(second.size() + 1);
  std::iota(row.begin(), row.end(), 0u);
  for (const auto character : first) {
    uint32_t diagonal = row[0]++;
    for (size_t j = 1; j < row.size(); ++j) {
      const uint32_t substituted = diagonal + (character != second[j - 1]);
      diagonal = row[j];
      row[j] = std::min({substituted, row[j] + 1, row[j - 1] + 1});
    }
  }
  return row.back();
}

template <class Text>
uint32_t editDistance(const Text& first, const Text& second) {
  std::vector<uint32_t> row;
  return editDistance(first, second, row);
}

}  // namespace tavex::jnx::utilities
