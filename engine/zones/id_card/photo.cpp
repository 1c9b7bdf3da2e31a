/*
 * Finds the frame of a photo by its ink. locate_photo cuts a window a little larger than the
 * template's area out of the page, binarises it and counts the black pixels of each row and
 * column. frame_axis then looks in each smoothed profile for two strong lines about the expected
 * size apart. Each axis is decided alone, so one may follow the borders while the other falls back
 * to the template.
 */
#include "engine/zones/id_card/photo.h"

#include <algorithm>

#include "engine/binarize/binarize.h"
#include "engine/core/bits.h"
#include "engine/imaging/measure/profiles.h"

namespace eqpx {
namespace {

constexpr int kSpacingSlack = 10;
constexpr int kMaxBorderGrowth = 5;

struct BorderPair {
  int first = -1;  // -1 when no pair fits.
  int spacing = 0;
  int score = -1;
};

// Tries every start for each spacing, so an expected 120 tests 110 to 130. Equal scores keep the
// smaller spacing, then the earlier start. A profile too short for the smallest spacing leaves
// first at -1.
BorderPair strongest_pair(const Vector<int>& profile, int expected) {
  BorderPair best;
  const int n = count_of(profile);
  for (int j = std::max(expected - kSpacingSlack, 1); j <= expected + kSpacingSlack && j < n; ++j) {
    for (int l = 0; l + j < n; ++l) {
      const int score = profile[l] + profile[l + j];
      if (score > best.score) best = {l, j, score};
    }
  }
  return best;
}

// The first border and the span of the photo along one axis, from `origin`; the template's when
// the borders are faint.
std::pair<int, int> frame_axis(const Vector<int>& profile, int expected, int across, int origin,
                               int template_first, int template_last) {
  const BorderPair pair = strongest_pair(profile, expected);
  // Both lines together must exceed half the window's length across them: for 200 columns, values
  // of 60 and 50 pass and 50 and 50 do not.
  if (pair.first < 0 || pair.score <= across / 2) {
    return {template_first, template_last - template_first + 1};
  }
  const int n = count_of(profile);
  int up = 0, down = 0;
  const int near = pair.first, far = pair.first + pair.spacing;
  // A thick or slightly tilted border spreads over several rows, so the frame moves outward while
  // the next row holds at least half the value of the border row itself.
  while (up < kMaxBorderGrowth && near - up - 1 >= 0 &&
         profile[near - up - 1] * 2 >= profile[near]) {
    ++up;
  }
  while (down < kMaxBorderGrowth && far + down + 1 < n &&
         profile[far + down + 1] * 2 >= profile[far]) {
    ++down;
  }
  // The frame ends one pixel outside the grown borders. With origin 40, near 12, spacing 120, up 1
  // and down 2 it starts at 50 and spans 125, to 175.
  return {origin + near - 1 - up, pair.spacing + 2 + up + down};
}

}  // namespace

Status locate_photo(const SettingsStore* store, Bag bag, ImageView page,
                    const zone_settings_type& zone, Rect& box) {
  const int width = page.width(), height = page.height();
  const Rect& max = zone.max_box;
  const int x1 = max.left * width / 10000, y1 = max.top * height / 10000;
  const int x2 = max.right * width / 10000, y2 = max.bottom * height / 10000;
  // For x1 = 100 and x2 = 300 the window runs from 90 to 310, cut off at the page's edges.
  const int wx1 = std::max(x1 - (x2 - x1) / 20, 0);
  const int wx2 = std::min(x2 + (x2 - wx1) / 20, width - 1);
  const int wy1 = std::max(y1 - (y2 - y1) / 20, 0);
  const int wy2 = std::min(y2 + (y2 - wy1) / 20, height - 1);
  const zone_line_settings_type& line = zone.lines.front();
  const int expected_width = (line.median_x2 - line.median_x1 + 1) * width / 10000;
  const int expected_height = (line.median_y2 - line.median_y1 + 1) * height / 10000;

  Image cut, bitonal;
  EQPX_TRY(image_create_from_rect(page, {wx1, wy1, wx2, wy2}, cut));
  BinarizerSettings settings;
  EQPX_TRY(
      load_binarizer_settings(store, bag, settings, {.cleanup_slider = 1, .contrast_slider = 1}));
  // Set after the load, so that loaded values cannot replace them.
  settings.binarize.intelligent_brightness = false;
  settings.binarize.brightness_threshold = 0;
  settings.binarize.step_in = 0;
  settings.binarize.do_adv_clarity = false;
  EQPX_TRY(binarize_image(cut, corners_of(cut.bounds()), settings, bitonal));

  Vector<int> rows(bitonal.height(), 0), columns(bitonal.width(), 0);
  for (int y = 0; y < bitonal.height(); ++y) {
    for_each_black_span(bitonal.row(y), 0, bitonal.width(), [&](int first, int end) {
      rows[y] += end - first;
      for (int x = first; x < end; ++x) ++columns[x];
    });
  }
  // Profile index 0 is the window's edge, so wy1 and wx1 turn a position back into page pixels.
  const auto [top, span_y] =
      frame_axis(smooth_int_profile(rows, 2), expected_height, bitonal.width(), wy1, y1, y2);
  const auto [left, span_x] =
      frame_axis(smooth_int_profile(columns, 2), expected_width, bitonal.height(), wx1, x1, x2);
  // The start is -1 when the border reaches the page's first row or column.
  box.top = std::max(top, 0);
  box.bottom = std::min(box.top + span_y, height - 1);
  box.left = std::max(left, 0);
  box.right = std::min(box.left + span_x, width - 1);
  return Status::kOk;
}

}  // namespace eqpx
