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

// Walks from `from` towards `to` (inclusive), returning the first row whose edge count is weak.
int first_weak_row(std::span<const int> edges, int from, int to) {
  const int step = to >= from ? 1 : -1;
  for (int r = from; r != to + step; r += step) {
    if (edges[r] < kStrongEdge) return r;
  }
  return -1;
}

void find_top_edge(std::span<const int> a, std::span<const int> c, int d, TextBlock& block) {
  const int n = count_of(a);
  int u = -1, best = 0;
  for (int r = std::max(0, block.top - d); r < std::min(n, block.top + d); ++r) {
    if (r >= 3 && c[r - 3] >= kClearRow) continue;
    if (a[r] > best) best = a[r], u = r;
  }
  bool seen = u >= 0;
  if (!seen) {
    int peak = -1;
    for (int r = std::max(0, block.top - d); r < std::min(n, block.top + d); ++r) {
      if (c[r] > 0 && (peak < 0 || c[r] > c[peak])) peak = r;
    }
    if (peak < 0) {
      block.top_found = false;
      return;
    }
    // The steepest rise of the ink above the peak is the block's top.
    int steepest = peak, rise = -1;
    for (int r = peak - 1; r >= std::max(1, peak - d); --r) {
      if (c[r + 1] - c[r] > rise) rise = c[r + 1] - c[r], steepest = r;
    }
    u = steepest <= 2 ? 0 : steepest - 2;
  }
  const int low = std::max(0, u - d);
  const int weak = first_weak_row(a, u, low);
  block.top = weak >= 0 ? weak + 1 : low;
  block.top_found = seen && weak >= 0;
}

void find_bottom_edge(std::span<const int> b, std::span<const int> c, int d, TextBlock& block) {
  const int n = count_of(b);
  int u = -1, best = 0;
  for (int r = std::max(0, block.bottom - d); r < std::min(n, block.bottom + d); ++r) {
    if (r + 3 < n && c[r + 3] >= kClearRow) continue;
    if (b[r] > best) best = b[r], u = r;
  }
  bool seen = u >= 0;
  if (!seen) {
    int peak = -1;
    for (int r = std::max(0, block.bottom - d); r < std::min(n, block.bottom + d); ++r) {
      if (c[r] > 0 && (peak < 0 || c[r] > c[peak])) peak = r;
    }
    if (peak < 0) {
      block.bottom_found = false;
      return;
    }
    int steepest = peak, fall = -1;
    for (int r = peak; r < std::min(n - 1, peak + d); ++r) {
      if (c[r] - c[r + 1] > fall) fall = c[r] - c[r + 1], steepest = r;
    }
    u = std::min(steepest + 2, n - 1);
  }
  const int high = std::min(n, u + d);
  const int weak = high > u ? first_weak_row(b, u, high - 1) : -1;
  block.bottom = weak >= 0 ? weak - 1 : (u + d < n ? u + d : n - 1);
  block.bottom_found = seen && weak >= 0;
}

}  // namespace

TextBlock find_zone_text_block(std::span<const int> a, std::span<const int> b,
                               std::span<const int> c, int s, int tolerance_percent) {
  const int n = count_of(a);
  TextBlock block{0, n - 1};
  if (n <= 0) return block;
  const int d = s * tolerance_percent < 500 ? 4 : s * tolerance_percent / 100;
  int start = -1;
  if (s >= 1) {
    int e = 0;
    for (int r = 0; r < std::min(s, n); ++r) {
      if (a[r] >= kStrongEdge) {
        e = r;
        break;
      }
    }
    int g = n - 1;
    for (int r = n - 1; r >= std::max(n - s, 0); --r) {
      if (b[r] >= kStrongEdge) {
        g = r;
        break;
      }
    }
    const Slide down = slide_down(c, s, e);
    const Slide up = slide_up(c, s, g);
    const bool take_top = up.best.count < down.best.count ||
                          (up.best.count == down.best.count && down.last_sum >= up.last_sum);
    if (take_top) {
      start = down.best.anchor;
    } else if (up.best.anchor >= 0) {
      start = up.best.anchor - s;
    }
  }
  if (start >= 0) {
    block.top = start;
    block.bottom = start + s;
    find_top_edge(a, c, d, block);
    find_bottom_edge(b, c, d, block);
  }
  block.top = std::max(block.top, 0);
  block.bottom = std::min(block.bottom, n - 1);
  if (block.top >= block.bottom) return {0, n - 1};
  if (block.top <= 2) block.top_found = false;
  if (block.bottom >= n - 2) block.bottom_found = false;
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
