// The candidate search: blocks of 8 x 8 pixels along the page's sides that are mostly black,
// grouped into regions, each shrunk to its hole by black-pixel profiles and then tested.

#include "engine/modules/holes/hole_search.h"

#include <bit>

#include "engine/imaging/measure/trace.h"

namespace eqpx {
namespace {

constexpr uint8_t kMarkedBlock = kMarkToTrace;
constexpr uint8_t kLoneBlock = 168;
constexpr uint8_t kRescuedBlock = 169;
constexpr int kProfileBins = 1000;
constexpr int kCleaningDpi = 300;

int px(int value, int dpi) { return value * dpi / 300; }

int black_in_byte(uint8_t byte) { return 8 - std::popcount(byte); }

// The x of a side running down, or the y of one running across, at a position, rounded.
int x_at(int row, double_point_type top, double_point_type bottom) {
  return interpolate_rounded(row, top, bottom);
}
int y_at(int column, double_point_type left, double_point_type right) {
  return interpolate_rounded(column, transposed(left), transposed(right));
}

class BlockMap {
 public:
  BlockMap(ImageView image) : image_(image) {
    map_ = make_image(ImageFormat{(image.width() + 7) / 8, (image.height() + 7) / 8, 8, 1,
                                  image.x_dpi() / 8, image.y_dpi() / 8},
                      0);
  }

  void mark(int row, int byte_column, int enough) {
    if (row < 0 || byte_column < 0 || row + 8 > image_.height() ||
        byte_column >= image_.row_bytes()) {
      return;
    }
    int black = 0;
    for (int y = row; y < row + 8; ++y) black += black_in_byte(image_.row(y)[byte_column]);
    if (black > enough) map_.row(row / 8)[byte_column] = kMarkedBlock;
  }

  // Lone blocks go unless a marked block touches them.
  void clean() {
    const int w = map_.width();
    const int h = map_.height();
    const auto at = [&](int x, int y) -> uint8_t& { return map_.row(y)[x]; };
    for (int y = 1; y < h - 1; ++y) {
      for (int x = 1; x < w - 1; ++x) {
        if (at(x, y) == 0) continue;
        const bool vertical = at(x, y - 1) != 0 || at(x, y + 1) != 0;
        const bool horizontal = at(x - 1, y) != 0 || at(x + 1, y) != 0;
        if (!vertical || !horizontal) at(x, y) = kLoneBlock;
      }
    }
    for (int y = 1; y < h - 1; ++y) {
      for (int x = 1; x < w - 1; ++x) {
        if (at(x, y) != kLoneBlock) continue;
        if (at(x - 1, y) == kMarkedBlock || at(x + 1, y) == kMarkedBlock ||
            at(x, y - 1) == kMarkedBlock || at(x, y + 1) == kMarkedBlock) {
          at(x, y) = kRescuedBlock;
        }
      }
    }
    for (int y = 1; y < h - 1; ++y) {
      for (int x = 1; x < w - 1; ++x) {
        if (at(x, y) == kLoneBlock) at(x, y) = 0;
        if (at(x, y) == kRescuedBlock) at(x, y) = kMarkedBlock;
      }
    }
  }

  Image& image() { return map_; }

 private:
  ImageView image_;
  Image map_;
};

void mark_side_bands(BlockMap& map, ImageView image, const HoleOutlines& o, int enough) {
  const int width = image.width();
  const int height = image.height();
  const tetragon_type& g = o.grown;
  const tetragon_type& in = o.inner_limit;
  const int first_row =
      std::max(0, std::min(true_int(g.top_left.y), true_int(g.top_right.y))) / 8 * 8;
  const int row_end =
      std::min(height - 8, std::max(true_int(g.bottom_left.y), true_int(g.bottom_right.y)));
  for (int r = first_row; r < row_end; r += 8) {
    const int left_end = std::min(width / 8, x_at(r, in.top_left, in.bottom_left) / 8);
    for (int b = std::max(0, x_at(r, g.top_left, g.bottom_left) / 8); b < left_end; ++b) {
      map.mark(r, b, enough);
    }
    const int right_end = std::min(width / 8, x_at(r, g.top_right, g.bottom_right) / 8);
    for (int b = std::max(0, x_at(r, in.top_right, in.bottom_right) / 8); b < right_end; ++b) {
      map.mark(r, b, enough);
    }
  }
  const int first_byte =
      std::max(0, std::min(true_int(g.top_left.x), true_int(g.bottom_left.x))) / 8;
  const int byte_end =
      std::min(width, std::max(true_int(g.top_right.x), true_int(g.bottom_right.x))) / 8;
  for (int c = first_byte; c < byte_end; ++c) {
    const int x = 8 * c;
    const int top_end = std::min(y_at(x, in.top_left, in.top_right), height - 8);
    for (int r = std::max(0, y_at(x, g.top_left, g.top_right)) / 8 * 8; r < top_end; r += 8) {
      map.mark(r, c, enough);
    }
    const int bottom_end = std::min(y_at(x, g.bottom_left, g.bottom_right), height - 8);
    for (int r = std::max(0, y_at(x, in.bottom_left, in.bottom_right)) / 8 * 8; r < bottom_end;
         r += 8) {
      map.mark(r, c, enough);
    }
  }
}

// The profile values at which 90 and 5 percent of the rows or columns are reached, and their mean
// position.
struct ProfileLevels {
  int high = 0;
  int low = 0;
  int mean = 0;
  bool empty = true;  // No black pixel at all: no hole to measure.
};

ProfileLevels profile_levels(std::span<const int> values, int first, int fallback_high) {
  const int n = count_of(values);
  std::array<int, kProfileBins> histogram{};
  int64_t sum = 0;
  int64_t weighted = 0;
  for (int i = 0; i < n; ++i) {
    ++histogram[std::min(values[i], kProfileBins - 1)];
    sum += values[i];
    weighted += int64_t{first + i} * values[i];
  }
  ProfileLevels levels{fallback_high, 0, first};
  if (sum == 0) return levels;
  levels.empty = false;
  levels.mean = static_cast<int>(weighted / sum);
  int reached = 0;
  bool high_found = false;
  bool low_found = false;
  for (int v = 0; v < kProfileBins; ++v) {
    reached += histogram[v];
    if (!high_found && reached > n * 90 / 100) levels.high = v, high_found = true;
    if (!low_found && v >= 1 && reached > n / 20) levels.low = v, low_found = true;
  }
  return levels;
}

// Walks out from `from` towards `limit` until the profile has stayed below `level` for longer than
// the budget; the new edge, or `limit` when the walk never stops. Budgeted positions are reported.
template <class Report>
int walk_to_edge(std::span<const int> profile, int first, int from, int limit, int level,
                 int budget, Report report) {
  int left = budget;
  const int step = limit < from ? -1 : 1;
  for (int i = from; step < 0 ? i >= limit : i <= limit; i += step) {
    if (i - first < 0 || i - first >= count_of(profile)) continue;
    if (profile[i - first] >= level) {
      left = budget;
    } else if (left == 0) {
      return i;
    } else {
      --left;
      report(i);
    }
  }
  return limit;
}

struct Profiles {
  Vector<int> rows;
  Vector<int> columns;
};

bool refine_hole_box(ImageView image, const punch_hole_settings_type& s, Profiles& profiles,
                     Rect& box, GapColumns& gaps) {
  gaps.fill(-1);
  const int dpi = image.x_dpi();
  const int ydpi = image.y_dpi();
  const Rect window = box;
  std::span<int> rows(profiles.rows.data() + window.top, window.height());
  for (int y = window.top; y <= window.bottom; ++y) {
    const uint8_t* row = image.row(y);
    int black = 0;
    for (int b = window.left / 8; b <= window.right / 8; ++b) black += black_in_byte(row[b]);
    rows[y - window.top] = black;
  }
  const ProfileLevels row_levels =
      profile_levels(rows.first(window.height() - 1), window.top, window.right - window.left);
  if (row_levels.empty || row_levels.low > s.min_to_max_perc * row_levels.high / 100) return false;
  const int row_level =
      row_levels.low + (row_levels.high - row_levels.low) * s.good_hole_percent / 100;
  const int row_budget = ydpi * s.skip / 300;
  const auto ignore = [](int) {};
  box.top =
      walk_to_edge(rows, window.top, row_levels.mean, window.top, row_level, row_budget, ignore);
  box.bottom =
      walk_to_edge(rows, window.top, row_levels.mean, window.bottom, row_level, row_budget, ignore);
  if (box.bottom - box.top >= ydpi / 2 || box.bottom - box.top + 1 < ydpi / 10) return false;
  const int height = box.height();

  std::span<int> columns(profiles.columns.data() + window.left, window.width());
  for (int x = window.left; x <= window.right; ++x) {
    int black = 0;
    for (int y = box.top; y <= box.bottom; ++y)
      black += !(image.row(y)[x >> 3] & (0x80 >> (x & 7)));
    columns[x - window.left] = black;
  }
  const ProfileLevels column_levels =
      profile_levels(columns.first(window.width() - 1), window.left, height);
  if (column_levels.empty || column_levels.low > s.min_to_max_perc * column_levels.high / 100)
    return false;
  const int column_level =
      column_levels.low + (column_levels.high - column_levels.low) * s.good_hole_percent / 100;
  const int column_budget = dpi * s.skip / 300;
  int used = 0;
  const auto remember = [&](int x) {
    if (used < count_of(gaps)) gaps[used++] = x;
  };
  // Gaps right next to the new edge were outside the hole after all.
  const auto drop_gaps_at = [&](int edge, int step) {
    for (int next = edge + step; used > 0 && gaps[used - 1] == next; next += step)
      gaps[--used] = -1;
  };
  box.left = walk_to_edge(columns, window.left, column_levels.mean, window.left, column_level,
                          column_budget, remember);
  drop_gaps_at(box.left, 1);
  box.right = walk_to_edge(columns, window.left, column_levels.mean, window.right, column_level,
                           column_budget, remember);
  drop_gaps_at(box.right, -1);
  if (box.right - box.left >= dpi / 2 || box.right - box.left + 1 < dpi / 10) return false;
  const int width = box.width();
  return std::max(width, height) / std::max(1, std::min(width, height)) < 3;
}

void put_window(punch_hole_type& slot, const Rect& box, double slope) {
  slot.box = box;
  slot.diameter = std::max(box.right - box.left, box.bottom - box.top) + 1;
  slot.center = {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  slot.column_slope = slope;
}

void clamp_to_image(punch_hole_type& hole, ImageView image) {
  hole.box = hole.box.clamped_to(image.bounds());
  hole.center = {std::clamp(hole.center.x, 0, image.width() - 1),
                 std::clamp(hole.center.y, 0, image.height() - 1)};
}

// Marked blocks of the region around the hole's rim, where paper should be.
int count_ring_blocks(const Image& map, const Rect& cells, const punch_hole_type& slot,
                      int margin) {
  const int64_t r = slot.diameter / 2;
  const int64_t inner = r * r;
  const int64_t outer = (r + margin) * (r + margin);
  int ring = 0;
  for (int cy = cells.top; cy <= cells.bottom; ++cy) {
    for (int cx = cells.left; cx <= cells.right; ++cx) {
      if (map.row(cy)[cx] != kMarkTraced) continue;
      bool all = true;
      for (const Point corner : {Point{8 * cx, 8 * cy}, Point{8 * cx + 7, 8 * cy},
                                 Point{8 * cx, 8 * cy + 7}, Point{8 * cx + 7, 8 * cy + 7}}) {
        const int64_t dx = corner.x - slot.center.x;
        const int64_t dy = corner.y - slot.center.y;
        const int64_t d2 = dx * dx + dy * dy;
        all = all && inner < d2 && d2 <= outer;
      }
      ring += all;
    }
  }
  return ring;
}

}  // namespace

Status find_holes(int factor, ImageView image, const tetragon_type& page,
                  const punch_hole_settings_type& s, Vector<punch_hole_type>& holes) {
  holes.clear();
  if (!s.find_round && !s.find_rect && !s.find_columns) return Status::kOk;
  const int dpi = image.x_dpi();
  const HoleOutlines outlines = make_hole_outlines(page, dpi, s);
  BlockMap blocks(image);
  mark_side_bands(blocks, image, outlines, s.mask_fill_percent * 64 / 100);
  if (dpi >= kCleaningDpi) blocks.clean();

  Image& map = blocks.image();
  Vector<TracedComponent> regions;
  EQPX_TRY(trace_line_runs(map,
                           {.shape = TraceShape::kCross,
                            .min_width = dpi / 75,
                            .min_height = dpi / 75,
                            .min_pixels = dpi * (dpi / 30) / 300,
                            .limit = std::max(1, map.width() * map.height() / 4)},
                           regions));

  Profiles profiles{Vector<int>(image.height()), Vector<int>(image.width())};
  const int largest = px(s.max_hole_diameter, dpi);
  const auto centre_in_band = [&](const punch_hole_type& slot) {
    return point_between_tetragons(slot.center.x, slot.center.y, outlines.search_limit,
                                   outlines.band_limit);
  };
  for (const TracedComponent& region : regions) {
    if (count_of(holes) + 1 >= kMaxPunchHoles) break;
    const Rect cells = region.box();
    const Rect window = {cells.left <= 2 ? 0 : 8 * cells.left - 16,
                         cells.top <= 2 ? 0 : 8 * cells.top - 16,
                         std::min(image.width() - 1, 8 * cells.right + 24),
                         std::min(image.height() - 1, 8 * cells.bottom + 24)};
    const int w = cells.width();
    const int h = cells.height();
    const int aspect = std::min(w, h) * 100 / std::max(w, h);
    if (aspect < s.hole_mask_aspect_ratio_rect || 8 * w > largest || 8 * h > largest) continue;

    punch_hole_type slot;
    GapColumns gaps;
    Rect refined = window;
    const bool accepted = refine_hole_box(image, s, profiles, refined, gaps);
    put_window(slot, refined, outlines.left_slope);
    if (!centre_in_band(slot)) continue;
    const HoleCandidate candidate{image, gaps, outlines.left_slope};
    const int core = test_rect_hole(candidate, factor, s.core_threshold_rect, slot);
    if (core == 0) continue;
    if (centre_in_band(slot) && slot.diameter >= px(s.min_hole_diameter, dpi) &&
        slot.confidence >= s.comp_hole_perc_rect) {
      punch_hole_side_flags(slot, outlines.band_limit);
      slot.kind = HoleKind::kRectangular;
      clamp_to_image(slot, image);
      holes.push_back(slot);
      continue;
    }
    if (core <= s.core_threshold_round || aspect < s.hole_mask_aspect_ratio || !accepted ||
        !centre_in_band(slot)) {
      continue;
    }
    put_window(slot, refined, outlines.left_slope);
    fit_round_hole(candidate, s, slot);
    const int ring = count_ring_blocks(map, cells, slot, s.margin);
    const bool fits = ring <= dpi * s.max_margin_count / 300 &&
                      px(s.min_hole_diameter, dpi) <= slot.diameter && slot.diameter <= largest &&
                      slot.diameter >= 8 * h * s.comp_hole_perc / 100 &&
                      slot.diameter >= 8 * w * s.comp_hole_perc / 100 && centre_in_band(slot);
    if (!fits) continue;
    punch_hole_side_flags(slot, outlines.band_limit);
    if (slot.confidence < s.min_hole_conf) continue;
    slot.kind = HoleKind::kRound;
    clamp_to_image(slot, image);
    holes.push_back(slot);
  }
  return apply_hole_list_rules(image, outlines, s, holes);
}

}  // namespace eqpx
