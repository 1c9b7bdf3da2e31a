/*
 * Checks that a list is cut wherever the given test on two neighbours says so, and that the runs
 * go behind those already in the output.
 */
#include "jnx/utilities/runs.h"

#include <gtest/gtest.h>

namespace tavex::jnx::utilities {
namespace {

using Runs = std::vector<std::vector<int>>;

TEST(Runs, StartAtTheFirstItemAndAtEachBreak) {
  // In 1, 3, 4, 9 the steps are 2, 1 and 5, so it breaks before 3 and before 9.
  const auto isStep = [](int previous, int next) { return next - previous > 1; };
  const std::pair<std::vector<int>, Runs> cases[] = {
      {{}, {}},
      {{4}, {{4}}},
      {{1, 2, 3}, {{1, 2, 3}}},
      {{1, 3, 4, 9}, {{1}, {3, 4}, {9}}},
  };
  for (const auto& [items, expected] : cases) {
    Runs runs = {{7}};  // What is there already stays.
    appendRuns(items, isStep, runs);
    Runs wanted = {{7}};
    wanted.insert(wanted.end(), expected.begin(), expected.end());
    EXPECT_EQ(runs, wanted);
  }
}

}  // namespace
}  // namespace tavex::jnx::utilities
