/*
 * Fits configured rectangles to the page and whitens them. locate_zone turns their units into
 * pixels, then snap_edge shifts one edge at a time to the emptiest corridor within its range,
 * judged by the ink projected from a band around that edge.
 */
#include "engine/text/lines/blank_out_zones.h"

#include <numeric>

#include "engine/core/bits.h"
#include "engine/core/drawing.h"
#include "engine/imaging/measure/counts.h"

namespace eqpx {
namespace {

constexpr int kUnitsPerInch = 500;

// The position of a left or right side, and the lengths that go with it, are horizontal.
int to_pixels(ImageView page, Side side, int units) {
  const Axis axis = other(axis_of(side));
  const int64_t pixels = int64_t{units} * page.dpi(axis) / kUnitsPerInch;
  return static_cast<int>(std::clamp<int64_t>(pixels, 0, page.extent(axis) - 1));
}

// The start of the first window with the least ink.
int emptiest_window(const Vector<int>& ink, int width) {
  if (width > count_of(ink)) return 0;
  int sum = std::accumulate(ink.begin(), ink.begin() + width, 0);
  int least = sum;
  int best = 0;
  for (int start = 1; start + width <= count_of(ink); ++start) {
    sum += ink[start + width - 1] - ink[start - 1];
    // Strictly less, so of equal windows the first wins, which snap_edge has arranged to be the
    // innermost.
    if (sum < least) least = sum, best = start;
  }
  return best;
}

// Searches the band around one edge of `box` from the inside out.
int snap_edge(ImageView page, const Rect& box, const PerSide<int>& range, Side side, int corridor) {
  Rect band{box.left + range.left, box.top + range.top, box.right - range.right,
            box.bottom - range.bottom};
  at(band, side) = at(box, side) - inward(side) * range[side];
  at(band, opposite(side)) = at(box, side) + inward(side) * range[side];
  band = band.clipped_to(page.bounds());
  const int inner_end = at(band, opposite(side));
  if (corridor < 1) return inner_end;

  Vector<int> ink(band.along(other(axis_of(side))).length());
  (is_vertical(side) ? calc_vert_projection_bw : calc_horz_projection_bw)(page, band, ink);
  if (is_near(side)) std::ranges::reverse(ink);
  // A left edge at 100 with range 20 gives a band from 80 to 120, reversed so that index 0 is
  // column 120. A corridor of 6 starting at index 10 puts the edge at 120 - 13 = 107.
  return inner_end - inward(side) * (emptiest_window(ink, corridor) + corridor / 2);
}

Rect locate_zone(ImageView page, const blank_out_zone_type& zone) {
  Rect box;
  PerSide<int> range;
  for (Side side : kAllSides) {
    at(box, side) = to_pixels(page, side, zone.box[side]);
    range[side] = to_pixels(page, side, zone.range[side]);
  }
  // Needs the four edges and ranges from the loop above. An edge that has moved also changes the
  // bands of those after it.
  for (Side side : kAllSides) {
    if (range[side] == 0) continue;
    at(box, side) = snap_edge(page, box, range, side, to_pixels(page, side, zone.margin[side]));
  }
  return box;
}

}  // namespace

void apply_blank_out_zones(MutableImageView page, std::span<const blank_out_zone_type> zones) {
  Vector<Rect> boxes;
  for (const blank_out_zone_type& zone : zones) {
    boxes.push_back(locate_zone(page, zone));
    image_draw_rectangle(page, boxes.back(), 1, Rgb::gray(kBlack));
  }
  // Filled last, so that where zones overlap no outline is left inside another zone.
  for (const Rect& box : boxes) bitonal_fill_rect(page, box, true);
}

}  // namespace eqpx
