// The pre-crop's geometry keeps its results for an image's coordinates and stays defined for any
// int, as an uninitialised state or a damaged report may hold.
#include <gmock/gmock.h>

#include <climits>
#include <string>

#include "engine/api/eqpx.h"

namespace {

constexpr int kSaturated = 1'000'000'000;

mpc_state initialized(int width, int height) {
  mpc_state state{};
  EXPECT_EQ(Initialize(&state, width, height), 0);
  return state;
}

struct Rect {
  int left, top, right, bottom;
  bool operator==(const Rect&) const = default;
};

mpc_corners all_at(int x, int y) { return {{x, y}, {x, y}, {x, y}, {x, y}}; }

TEST(TextExtent, PointsMoveFromTheCentreAndSaturateFarOut) {
  const struct {
    int expansion, x, center, moved;
  } cases[] = {
      {125, 100, 50, 112},  // 50 * 0.25 + 100 = 112.5
      {125, -11, 50, -26},  // -26.25, truncated towards zero
      {100, 7, 3, 7},
      {50, 10, 0, 5},
      {125, INT_MAX, INT_MIN, kSaturated},
      {125, INT_MIN, INT_MAX, -kSaturated},
      {150, INT_MIN, INT_MIN, -kSaturated},
      {50, INT_MAX, -1, kSaturated},
  };
  for (const auto& [expansion, x, center, moved] : cases) {
    SCOPED_TRACE(testing::Message() << expansion << "%, " << x << " from " << center);
    mpc_state state = initialized(100, 100);
    state.expansion_percent = expansion;
    int x_out = 0, y_out = 0;
    ExtendPointFromCenter(&state, x, x, center, center, &x_out, &y_out);
    EXPECT_EQ(x_out, moved);
    EXPECT_EQ(y_out, moved);
  }
}

TEST(TextExtent, CornerTestsHoldForAnyExtentAndLimit) {
  const struct {
    const char* what;
    int left, right, outside_limit, inside_limit;
    mpc_corners found;
    int reason;  // 0 when the crop is kept.
  } cases[] = {
      // 800 wide and high: 104 pixels of slack outside, 184 kept clear inside.
      {"page within the slack", 100, 900, 1300, 2300, all_at(-4, 996), 0},
      {"corner beyond the slack", 100, 900, 1300, 2300, all_at(-5, 996), MPC_CORNER_OUTSIDE},
      {"corner at the inner edge", 100, 900, 1300, 2300, all_at(284, 50), MPC_CORNER_INSIDE},
      {"corner short of it", 100, 900, 1300, 2300, all_at(283, 50), 0},
      {"widest extent", INT_MIN, INT_MAX, 1300, 2300, all_at(INT_MIN, INT_MAX), 0},
      {"its middle", INT_MIN, INT_MAX, 0, 2300, all_at(0, 0), MPC_CORNER_INSIDE},
      {"widest limits", INT_MIN, INT_MAX, INT_MAX, INT_MIN, all_at(0, 0), MPC_CORNER_INSIDE},
      {"lowest limits", 0, INT_MAX, INT_MIN, INT_MAX, all_at(0, 0), MPC_CORNER_OUTSIDE},
  };
  for (const auto& [what, left, right, outside_limit, inside_limit, found, reason] : cases) {
    SCOPED_TRACE(what);
    // Never initialised: every field is as the case leaves it.
    mpc_state state{};
    state.left = state.top = left;
    state.right = state.bottom = right;
    state.outside_limit = outside_limit;
    state.inside_limit = inside_limit;
    state.found = found;
    EXPECT_EQ(EvaluateCropCornerCheckOutside(&state), 0);
    if (!state.rejected) {
      EXPECT_EQ(EvaluateCropCornerCheckInside(&state), 0);
    }
    EXPECT_EQ(state.rejected ? state.reject_reason : 0, reason);
  }
}

TEST(TextExtent, ExtentsAtTheEndsOfIntAreScannedAndClipped) {
  mpc_state state = initialized(100, 100);
  const std::string corner = std::to_string(INT_MAX);
  std::string line = "{ ";
  for (const char* name : {"TLx", "TLy", "TRx", "TRy", "BLx", "BLy", "BRx", "BRy"}) {
    line += "\"" + std::string(name) + "\": " + corner + ", ";
  }
  line += "\"Length\": 3 }";
  state.text_roi_percent = 0;
  EXPECT_EQ(ScanTextLines(&state, line.c_str()), 0);
  EXPECT_EQ(state.line_count, 1);
  // The smallest x starts at 999999, so the centre lies halfway from there to INT_MAX.
  EXPECT_EQ(state.left, -267'310'457);
  EXPECT_EQ(state.right, kSaturated);

  state.left = state.top = INT_MIN;
  state.right = state.bottom = INT_MAX;
  EXPECT_EQ(EvaluateClip(&state), 0);
  EXPECT_EQ(state.clip, 1);
}

TEST(TextExtent, TurnsAQuarterClockwiseWithinInt) {
  const struct {
    int width;
    Rect extent, turned;
  } cases[] = {
      {100, {10, 20, 60, 90}, {10, 10, 80, 60}},
      // The widest sides a host can fill in: the turned sides stop at the ends of int.
      {INT_MAX, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, INT_MIN, INT_MAX, INT_MAX}},
      {INT_MIN, {0, 1, 0, 1}, {INT_MIN, 0, INT_MIN, 0}},
  };
  for (const auto& [width, extent, turned] : cases) {
    SCOPED_TRACE(testing::Message() << width << " wide, " << extent.left << ".." << extent.right);
    mpc_state state{};
    state.width = width;
    state.left = extent.left, state.top = extent.top;
    state.right = extent.right, state.bottom = extent.bottom;
    rotate_cw_90(&state);
    EXPECT_EQ((Rect{state.left, state.top, state.right, state.bottom}), turned);
  }
}

}  // namespace
