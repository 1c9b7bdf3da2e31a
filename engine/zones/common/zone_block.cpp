#include "engine/zones/common/zone_block.h"

#include <algorithm>

#include "engine/core/bits.h"
#include "engine/imaging/bitonal/regions.h"
#include "engine/zones/common/zone_colour.h"

namespace eqpx {
namespace {

constexpr int kStrongEdge = 8;  // Edges from which a row counts as an edge of the block.
constexpr int kInkedRow = 20;   // Coloured ink above which a row counts as inked,
constexpr int kClearRow = 20;   // and below which as clear.

struct Window {
  int count = 0;
  int64_t sum = 0;
  int anchor = -1;  // Its start (or end); -1 for none.
};

bool beats(const Window& candidate, const Window& best) {
  if (candidate.count > best.count) return candidate.count > 0 || candidate.sum > 0;
  return candidate.count == best.count && candidate.sum > best.sum;
}

// The best window of `size` rows that starts at or below `limit`, sliding down from the top; and
// the running sum of the last window visited.
struct Slide {
  Window best;
  int64_t last_sum = 0;
};

Slide slide_down(std::span<const int> ink, int size, int limit) {
  const int n = count_of(ink);
  Window window;
  for (int r = 0; r < std::min(size, n); ++r) {
    window.count += ink[r] > kInkedRow;
    window.sum += ink[r];
  }
  Slide slide;
  if (limit == 0 && (window.count > 0 || window.sum > 0))
    slide.best = {window.count, window.sum, 0};
  for (int start = 1; start <= n - size - 1; ++start) {
    const int leaving = ink[start - 1], entering = ink[start + size - 1];
    window.count += (entering > kInkedRow) - (leaving > kInkedRow);
    window.sum += entering - leaving;
    if (start >= limit && beats(window, slide.best)) slide.best = {window.count, window.sum, start};
  }
  slide.last_sum = window.sum;
  return slide;
}

Slide slide_up(std::span<const int> ink, int size, int limit) {
  const int n = count_of(ink);
  Window window;
  for (int r = std::max(n - size, 0); r < n; ++r) {
    window.count += ink[r] > kInkedRow;
    window.sum += ink[r];
  }
  Slide slide;
  if (limit == n - 1 && (window.count > 0 || window.sum > 0)) {
    slide.best = {window.count, window.sum, n - 1};
  }
  for (int end = n - 2; end >= size - 1; --end) {
    const int leaving = ink[end + 1], entering = ink[end - size + 1];
    window.count += (entering > kInkedRow) - (leaving > kInkedRow);
    window.sum += entering - leaving;
    if (end <= limit && beats(window, slide.best)) slide.best = {window.count, window.sum, end};
  }
  slide.last_sum = window.sum;
  return slide;
}

// Walks from `from` towards `to` (inclusive), returning the first row whose edge count is strong
// (or weak), or -1 for none.
int first_row_by_strength(std::span<const int> edges, int from, int to, bool strong) {
  const int step = to >= from ? 1 : -1;
  for (int row = from; row != to + step; row += step) {
    if ((edges[row] >= kStrongEdge) == strong) return row;
  }
  return -1;
}

int first_weak_row(std::span<const int> edges, int from, int to) {
  return first_row_by_strength(edges, from, to, false);
}

// The rows within `reach` of `centre`, clipped to the profile.
struct RowWindow {
  int first = 0;
  int end = 0;  // One past the last.
};

RowWindow rows_around(int centre, int reach, int rows) {
  return {std::max(0, centre - reach), std::min(rows, centre + reach)};
}

// The row of most coloured ink near the expected edge, first on ties; -1 when there is none.
int ink_peak(std::span<const int> ink, RowWindow window) {
  int peak = -1;
  for (int row = window.first; row < window.end; ++row) {
    if (ink[row] > 0 && (peak < 0 || ink[row] > ink[peak])) peak = row;
  }
  return peak;
}

// The row of most edges near the expected edge that is not overshadowed by ink beyond it,
// first on ties; -1 when there is none. `beyond` gives the row three outside, or -1 for none.
template <class Beyond>
int strongest_edge_row(std::span<const int> edges, std::span<const int> ink, RowWindow window,
                       Beyond beyond) {
  int strongest = -1, best = 0;
  for (int row = window.first; row < window.end; ++row) {
    const int outside = beyond(row);
    if (outside >= 0 && ink[outside] >= kClearRow) continue;
    if (edges[row] > best) best = edges[row], strongest = row;
  }
  return strongest;
}

void find_top_edge(std::span<const int> top_edges, std::span<const int> ink, int reach,
                   TextBlock& block) {
  const int rows = count_of(top_edges);
  const RowWindow window = rows_around(block.top, reach, rows);
  int edge =
      strongest_edge_row(top_edges, ink, window, [](int row) { return row >= 3 ? row - 3 : -1; });
  const bool seen = edge >= 0;
  if (!seen) {
    const int peak = ink_peak(ink, window);
    if (peak < 0) {
      block.top_found = false;
      return;
    }
    // The steepest rise of the ink above the peak is the block's top.
    int steepest = peak, rise = -1;
    for (int row = peak - 1; row >= std::max(1, peak - reach); --row) {
      if (ink[row + 1] - ink[row] > rise) rise = ink[row + 1] - ink[row], steepest = row;
    }
    edge = steepest <= 2 ? 0 : steepest - 2;
  }
  const int low = std::max(0, edge - reach);
  const int weak = first_weak_row(top_edges, edge, low);
  block.top = weak >= 0 ? weak + 1 : low;
  block.top_found = seen && weak >= 0;
}

void find_bottom_edge(std::span<const int> bottom_edges, std::span<const int> ink, int reach,
                      TextBlock& block) {
  const int rows = count_of(bottom_edges);
  const RowWindow window = rows_around(block.bottom, reach, rows);
  int edge = strongest_edge_row(bottom_edges, ink, window,
                                [&](int row) { return row + 3 < rows ? row + 3 : -1; });
  const bool seen = edge >= 0;
  if (!seen) {
    const int peak = ink_peak(ink, window);
    if (peak < 0) {
      block.bottom_found = false;
      return;
    }
    // The steepest fall of the ink below the peak is the block's bottom.
    int steepest = peak, fall = -1;
    for (int row = peak; row < std::min(rows - 1, peak + reach); ++row) {
      if (ink[row] - ink[row + 1] > fall) fall = ink[row] - ink[row + 1], steepest = row;
    }
    edge = std::min(steepest + 2, rows - 1);
  }
  const int high = std::min(rows, edge + reach);
  const int weak = high > edge ? first_weak_row(bottom_edges, edge, high - 1) : -1;
  block.bottom = weak >= 0 ? weak - 1 : (edge + reach < rows ? edge + reach : rows - 1);
  block.bottom_found = seen && weak >= 0;
}

// The first row from `from` towards `to` (inclusive) with a strong edge count, or `fallback`.
int first_strong_row(std::span<const int> edges, int from, int to, int fallback) {
  const int row = first_row_by_strength(edges, from, to, true);
  return row >= 0 ? row : fallback;
}

// The top row of the window of `block_height` rows that holds the text, from the fuller of the
// windows slid down from the first strong top edge and up from the last strong bottom edge; -1
// for none.
int text_window_start(std::span<const int> top_edges, std::span<const int> bottom_edges,
                      std::span<const int> ink, int block_height) {
  const int rows = count_of(top_edges);
  const int first_top = first_strong_row(top_edges, 0, std::min(block_height, rows) - 1, 0);
  const int last_bottom =
      first_strong_row(bottom_edges, rows - 1, std::max(rows - block_height, 0), rows - 1);
  const Slide down = slide_down(ink, block_height, first_top);
  const Slide up = slide_up(ink, block_height, last_bottom);
  const bool take_top = up.best.count < down.best.count ||
                        (up.best.count == down.best.count && down.last_sum >= up.last_sum);
  if (take_top) return down.best.anchor;
  return up.best.anchor >= 0 ? up.best.anchor - block_height : -1;
}

}  // namespace

TextBlock find_zone_text_block(std::span<const int> top_edges, std::span<const int> bottom_edges,
                               std::span<const int> color_ink, int expected_height,
                               int tolerance_percent) {
  const int rows = count_of(top_edges);
  TextBlock block{0, rows - 1};
  if (rows <= 0) return block;
  // How far, in rows, an edge may lie from where the window puts it.
  const int reach =
      expected_height * tolerance_percent < 500 ? 4 : expected_height * tolerance_percent / 100;
  const int start = expected_height >= 1
                        ? text_window_start(top_edges, bottom_edges, color_ink, expected_height)
                        : -1;
  if (start >= 0) {
    block.top = start;
    block.bottom = start + expected_height;
    find_top_edge(top_edges, color_ink, reach, block);
    find_bottom_edge(bottom_edges, color_ink, reach, block);
  }
  block.top = std::max(block.top, 0);
  block.bottom = std::min(block.bottom, rows - 1);
  if (block.top >= block.bottom) return {0, rows - 1};
  if (block.top <= 2) block.top_found = false;
  if (block.bottom >= rows - 2) block.bottom_found = false;
  return block;
}

Status zone_line_is_blank(int line_width, int line_height, int offset_x, int row, int min_height,
                          ImageView zone_bitonal, bool& blank) {
  blank = true;
  const int left = std::max(offset_x + 2, 0);
  const int right = std::min(line_width - 3, zone_bitonal.width() - 1);
  if (right - left < 2) return Status::kOk;
  const int first = std::max(row + 1, 0);
  const int last = std::min(row + line_height, zone_bitonal.height()) - 1;
  if (last - first < min_height) return Status::kOk;

  Image cut;
  EQPX_TRY(image_create_from_rect(zone_bitonal, {left, first, right, last}, cut));
  run_list_type runs;
  EQPX_TRY(bitonal_find_regions(cut, runs));
  for (const region_type& region : build_region_list(runs)) {
    if (region.height() >= min_height) {
      blank = false;
      break;
    }
  }
  return Status::kOk;
}

void shrink_zone_to_colour_ink(zone_settings_type& zone, int dx, int dy, ImageView colour_image,
                               ImageView page_bitonal) {
  if (!zone.shrink_zone) return;
  const Rect area = zone.box.widened(dx, dy).clipped_to(colour_image.bounds());
  Rect found{area.right + 1, area.bottom + 1, area.left - 1, area.top - 1};
  for (int y = area.top; y <= area.bottom; ++y) {
    const uint8_t* bits = page_bitonal.row(y);
    for (int x = area.left; x <= area.right; ++x) {
      if (!is_black(bits, x) || !match_zone_colour(colour_image.pixel(x, y), zone.color_flags)) {
        continue;
      }
      found = {std::min(found.left, x), std::min(found.top, y), std::max(found.right, x),
               std::max(found.bottom, y)};
    }
  }
  if (found.top < found.bottom && found.left < found.right) {
    zone.box = found;
  } else {
    zone.color = kNoZoneColor;
  }
}

}  // namespace eqpx
