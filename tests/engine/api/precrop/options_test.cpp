// The pre-crop's options: the integer after a token's last occurrence, within the caller's range.
#include <gmock/gmock.h>

#include <climits>

#include "engine/api/eqpx.h"

namespace {

constexpr int kUnchanged = -7;

TEST(PreCropOptions, TakeTheLastIntegerWithinItsRange) {
  const struct {
    const char* operations;
    int minimum, maximum, status, value;
  } cases[] = {
      {"_A_3", 0, 9, 0, 3},
      {"_A_3_A_ 7_B_1", 0, 9, 0, 7},
      {"_B_1", 0, 9, 0, kUnchanged},
      {"_A_10", 0, 9, -2, kUnchanged},
      {"_A_12x", 0, 99, -2, kUnchanged},
      {"_A_2147483647", 0, INT_MAX, 0, INT_MAX},
      // Numbers beyond int's range lie outside any range of ints, however wide.
      {"_A_2147483648", 0, INT_MAX, -2, kUnchanged},
      {"_A_4294967297", 0, INT_MAX, -2, kUnchanged},
      {"_A_99999999999", 0, INT_MAX, -2, kUnchanged},
      {"_A_18446744073709551617", 0, INT_MAX, -2, kUnchanged},
      {"_A_18446744073709551617", INT_MIN, INT_MAX, -2, kUnchanged},
  };
  for (const auto& [operations, minimum, maximum, status, value] : cases) {
    SCOPED_TRACE(operations);
    int stored = kUnchanged;
    EXPECT_EQ(SetIntPropertyFromOps(operations, "_A_", &stored, minimum, maximum), status);
    EXPECT_EQ(stored, value);
  }
}

}  // namespace
