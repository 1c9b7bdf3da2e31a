// The pre-crop's exported geometry: the extent of the text, and the tests of a crop against it.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "engine/api/eqpx.h"
#include "engine/api/exports/boundary.h"
#include "engine/core/geometry.h"

using namespace eqpx;

namespace {

// Starting value for the least x and y of the text. If no line is accepted, min_x and min_y show
// this number and max_x and max_y show 0.
constexpr int kFarAway = 999999;
// The limits count ten-thousandths, so an outside limit of 1300 is 13 percent of the extent's
// size.
constexpr int kLimitUnits = 10000;

Rect extent_of(const mpc_state& state) {
  return {state.left, state.top, state.right, state.bottom};
}

// The image less `percent` of it on every side.
Rect middle_of_image(const mpc_state& state, int percent) {
  // Works in 64 bits so that the product can't overflow, and stops at the last pixel. In a width
  // of 1000, 2 percent gives 20 and 98 percent gives 980, while 100 percent gives 999 rather than
  // 1000.
  const auto share = [](int length, int part) {
    return static_cast<int>(std::min<int64_t>(length - 1, int64_t{part} * length / 100));
  };
  return {share(state.width, percent), share(state.height, percent),
          share(state.width, 100 - percent), share(state.height, 100 - percent)};
}

// Whether some corner of the line lies in the image's corner of the same name.
bool reaches_corner_zone(const mpc_state& state, const mpc_corners& line) {
  // The zones are what the middle leaves over at the image's corners. At 10 percent of a width of
  // 1000, the left zones span columns 0 to 100 and the right ones 900 to 1000.
  const Rect middle = middle_of_image(state, state.corner_zone_percent);
  const Interval left = {0, middle.left}, right = {middle.right, state.width};
  const Interval top = {0, middle.top}, bottom = {middle.bottom, state.height};
  const auto in = [](mpc_point p, Interval columns, Interval rows) {
    return columns.contains(p.x) && rows.contains(p.y);
  };
  // A line's top left corner is tested against the top left zone alone; lying in another zone
  // doesn't count.
  return in(line.top_left, left, top) || in(line.top_right, right, top) ||
         in(line.bottom_left, left, bottom) || in(line.bottom_right, right, bottom);
}

// With both tests switched off every line is accepted. With both on, passing either is enough. The
// defaults use the region alone, since Initialize sets 2 percent for it and no corner zone.
bool is_accepted(const mpc_state& state, const mpc_corners& line) {
  const bool by_region = state.text_roi_percent > 0;
  const bool by_corners = state.corner_zone_percent > 0;
  const Rect region = middle_of_image(state, state.text_roi_percent);
  return (!by_region && !by_corners) ||
         (by_region && region.contains(line.top_left.x, line.top_left.y) &&
          region.contains(line.bottom_right.x, line.bottom_right.y)) ||
         (by_corners && !reaches_corner_zone(state, line));
}

// In 64 bits, where the sides of any extent and any widening of it fit: a state that was never
// initialised may hold any values.
struct WideRect {
  int64_t left, top, right, bottom;

  // Both ends count as inside.
  static constexpr bool between(int64_t low, int64_t value, int64_t high) {
    return low <= value && value <= high;
  }
  constexpr bool holds_column(int64_t x) const { return between(left, x, right); }
  constexpr bool holds_row(int64_t y) const { return between(top, y, bottom); }
};

// The extent widened by so many ten-thousandths of its size on every side.
WideRect widened_extent(const mpc_state& state, int64_t by) {
  // For columns 100 to 900, a limit of 1300 gives 800 * 1300 / 10000 = 104, so the result spans -4
  // to 1004. A negative amount shrinks the extent: -2300 gives 284 to 716. The option's upper
  // bound of 4000 still leaves a fifth of the size in the middle.
  const int64_t dx = (int64_t{state.right} - state.left) * by / kLimitUnits;
  const int64_t dy = (int64_t{state.bottom} - state.top) * by / kLimitUnits;
  return {state.left - dx, state.top - dy, state.right + dx, state.bottom + dy};
}

// Sets the rejection but doesn't clear an earlier one; EvaluateCrop does that before its checks.
template <class IsWrong>
void reject_if_any_corner(mpc_state& state, int reason, IsWrong is_wrong) {
  const auto& [tl, tr, bl, br] = state.found;
  if (std::ranges::any_of(std::array{tl, tr, bl, br}, is_wrong)) {
    state.rejected = 1;
    state.reject_reason = reason;
  }
}

}  // namespace

// Replaces the whole state, so options read or lines parsed before this call are lost.
int Initialize(mpc_state* state, int width, int height) {
  return guarded([&] {
    EQPX_TRY(required(state));
    *state = {.width = width,
              .height = height,
              .expansion_percent = 125,
              .outside_limit = 1300,
              .inside_limit = 2300,
              .text_roi_percent = 2,
              .min_clip_size = 240};
    return Status::kOk;
  });
}

int ScanTextLines(mpc_state* state, const char* report) {
  return guarded([&] {
    EQPX_TRY(required(state, report));
    // The lines are parsed again on each call, so the extent comes from this report alone.
    ParseTextLines(state, report);
    Rect text = {kFarAway, kFarAway, 0, 0};
    for (int i = 0; i < state->line_count; ++i) {
      if (!is_accepted(*state, state->lines[i])) continue;
      const auto& [tl, tr, bl, br] = state->lines[i];
      // A slanted line counts with the box around its four corners: the smaller x of its two left
      // corners, the larger x of its two right ones, and likewise for the rows.
      text = text.united_with(
          {std::min(tl.x, bl.x), std::min(tl.y, tr.y), std::max(tr.x, br.x), std::max(bl.y, br.y)});
    }
    // These keep the extent as it was found, while left, top, right and bottom receive the
    // expanded one.
    state->min_x = text.left, state->max_x = text.right;
    state->min_y = text.top, state->max_y = text.bottom;
    // Without text the four sides keep their earlier values, which are 0 just after Initialize.
    // The callers rely on that to tell that there is no extent.
    if (text.empty()) return Status::kOk;

    // Adds in 64 bits, where two ints can't overflow.
    const auto middle = [](int64_t low, int64_t high) {
      return static_cast<int>((low + high) / 2);
    };
    // Both corners of the extent move along the line from this one centre, so it grows evenly on
    // opposite sides.
    const Point centre = {middle(text.left, text.right), middle(text.top, text.bottom)};
    ExtendPointFromCenter(state, text.left, text.top, centre.x, centre.y, &state->left,
                          &state->top);
    ExtendPointFromCenter(state, text.right, text.bottom, centre.x, centre.y, &state->right,
                          &state->bottom);
    return Status::kOk;
  });
}

int EvaluateClip(mpc_state* state) {
  return guarded([&] {
    EQPX_TRY(required(state));
    // Clipping to the whole image would gain nothing. The sides must already be held to the image
    // for this comparison to work.
    const bool whole = extent_of(*state) == Rect{0, 0, state->width, state->height};
    const int64_t size =
        std::min(int64_t{state->right} - state->left, int64_t{state->bottom} - state->top);
    // The shorter side must exceed the minimum: with the default of 240, an extent of 800 by 240
    // isn't clipped, but one of 800 by 241 is. A minimum of 0 turns the size test off.
    state->clip = !whole && (state->min_clip_size == 0 || size > state->min_clip_size);
    return Status::kOk;
  });
}

int EvaluateCrop(mpc_state* state, const char* report) {
  return guarded([&] {
    EQPX_TRY(required(state, report));
    // A side still at 0 means that no text was found. The image's last column and row stand in, so
    // the page is then judged against the whole image.
    if (state->right == 0) state->right = state->width - 1;
    if (state->bottom == 0) state->bottom = state->height - 1;
    // Cleared before the skip test, so a skipped evaluation counts as an accepted page.
    state->rejected = 0;
    if (state->skip_evaluation) return Status::kOk;
    ParseRectangularization(state, report);
    EvaluateCropCornerCheckOutside(state);
    // The second check runs just when the first passes, so the reason for a rejection stays that
    // of the first check to fail.
    if (!state->rejected) EvaluateCropCornerCheckInside(state);
    return Status::kOk;
  });
}

int EvaluateCropCornerCheckOutside(mpc_state* state) {
  return guarded([&] {
    EQPX_TRY(required(state));
    const WideRect outer = widened_extent(*state, state->outside_limit);
    // One coordinate beyond the widened extent is enough to reject the page.
    reject_if_any_corner(*state, MPC_CORNER_OUTSIDE, [&](mpc_point p) {
      return !outer.holds_column(p.x) || !outer.holds_row(p.y);
    });
    return Status::kOk;
  });
}

int EvaluateCropCornerCheckInside(mpc_state* state) {
  return guarded([&] {
    EQPX_TRY(required(state));
    const WideRect inner = widened_extent(*state, -int64_t{state->inside_limit});
    // A page corner should lie diagonally off the text, beside it and also above or below it. So a
    // corner is wrong as soon as either its column or its row falls within the shrunken extent:
    // with text in columns 100 to 900 and the default limit, x = 300 is rejected whatever y is.
    reject_if_any_corner(*state, MPC_CORNER_INSIDE, [&](mpc_point p) {
      return inner.holds_column(p.x) || inner.holds_row(p.y);
    });
    return Status::kOk;
  });
}

void SaveRejectedCropInfo(mpc_state* state) {
  if (state) state->rejected_corners = state->found;
}

void ExtendPointFromCenter(const mpc_state* state, int x, int y, int center_x, int center_y,
                           int* x_out, int* y_out) {
  if (!state || !x_out || !y_out) return;
  // The share of the distance from the centre that is added to it. At 125 percent it is 0.25, so x
  // = 100 with a centre of 500 moves to 0. At 50 percent it is -0.5 and the same point moves in to
  // 300.
  const double growth = state->expansion_percent / 100.0 - 1;
  *x_out = truncate((static_cast<double>(x) - center_x) * growth + x);
  *y_out = truncate((static_cast<double>(y) - center_y) * growth + y);
}

void rotate_cw_90(mpc_state* state) {
  if (!state) return;
  // Copied first, because the sides are overwritten one after another while the old ones are still
  // needed.
  const Rect was = extent_of(*state);
  // In 64 bits and held to int's range: a host may fill in any width and sides.
  const auto from_right = [width = int64_t{state->width}](int side) {
    return static_cast<int>(std::clamp<int64_t>(width - side, INT_MIN, INT_MAX));
  };
  // The old bottom becomes the left and the old top the right, both measured back from width: with
  // a width of 1000, rows 100 to 300 become columns 700 to 900. The old left and right become top
  // and bottom unchanged.
  state->left = from_right(was.bottom);
  state->right = from_right(was.top);
  state->top = was.left;
  state->bottom = was.right;
}

int IsPointWithinRect(int x, int y, int left, int top, int right, int bottom) {
  return Rect{left, top, right, bottom}.contains(x, y);
}
