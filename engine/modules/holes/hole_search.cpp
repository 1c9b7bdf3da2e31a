// The candidate search: blocks of 8 x 8 pixels along the page's sides that are mostly black,
// grouped into regions, each shrunk to its hole by black-pixel profiles and then tested.

#include "engine/modules/holes/hole_search.h"

#include <bit>
#include <optional>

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

void mark_side_bands(BlockMap& map, ImageView image, const HoleOutlines& outlines, int enough) {
  const int width = image.width();
  const int height = image.height();
  const tetragon_type& grown = outlines.grown;
  const tetragon_type& inner = outlines.inner_limit;
  const int first_row =
      std::max(0, std::min(true_int(grown.top_left.y), true_int(grown.top_right.y))) / 8 * 8;
  const int row_end =
      std::min(height - 8, std::max(true_int(grown.bottom_left.y), true_int(grown.bottom_right.y)));
  for (int row = first_row; row < row_end; row += 8) {
    const int left_end = std::min(width / 8, x_at(row, inner.top_left, inner.bottom_left) / 8);
    for (int byte = std::max(0, x_at(row, grown.top_left, grown.bottom_left) / 8); byte < left_end;
         ++byte) {
      map.mark(row, byte, enough);
    }
    const int right_end = std::min(width / 8, x_at(row, grown.top_right, grown.bottom_right) / 8);
    for (int byte = std::max(0, x_at(row, inner.top_right, inner.bottom_right) / 8);
         byte < right_end; ++byte) {
      map.mark(row, byte, enough);
    }
  }
  const int first_byte =
      std::max(0, std::min(true_int(grown.top_left.x), true_int(grown.bottom_left.x))) / 8;
  const int byte_end =
      std::min(width, std::max(true_int(grown.top_right.x), true_int(grown.bottom_right.x))) / 8;
  for (int byte_column = first_byte; byte_column < byte_end; ++byte_column) {
    const int x = 8 * byte_column;
    const int top_end = std::min(y_at(x, inner.top_left, inner.top_right), height - 8);
    for (int row = std::max(0, y_at(x, grown.top_left, grown.top_right)) / 8 * 8; row < top_end;
         row += 8) {
      map.mark(row, byte_column, enough);
    }
    const int bottom_end = std::min(y_at(x, grown.bottom_left, grown.bottom_right), height - 8);
    for (int row = std::max(0, y_at(x, inner.bottom_left, inner.bottom_right)) / 8 * 8;
         row < bottom_end; row += 8) {
      map.mark(row, byte_column, enough);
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

// Where a hole's profile counts as inside it: between its low and high levels by the settings'
// share, walked out from its mean position. Nothing when the profile is flat or empty.
struct HoleProfile {
  int level = 0;
  int mean = 0;
};

std::optional<HoleProfile> hole_profile(std::span<const int> values, int first, int fallback_high,
                                        const punch_hole_settings_type& settings) {
  const ProfileLevels levels = profile_levels(values, first, fallback_high);
  if (levels.empty || levels.low > settings.min_to_max_perc * levels.high / 100) {
    return std::nullopt;
  }
  return HoleProfile{levels.low + (levels.high - levels.low) * settings.good_hole_percent / 100,
                     levels.mean};
}

// A hole spans at least a tenth of an inch and less than half of one.
bool hole_span_fits(int first, int last, int dpi) {
  return last - first < dpi / 2 && last - first + 1 >= dpi / 10;
}

// The hole's top and bottom, from the black pixels of each row of the window, counted by bytes.
bool find_hole_rows(ImageView image, const punch_hole_settings_type& settings, const Rect& window,
                    Vector<int>& profile, Rect& box) {
  std::span<int> rows(profile.data() + window.top, window.height());
  for (int y = window.top; y <= window.bottom; ++y) {
    const uint8_t* row = image.row(y);
    int black = 0;
    for (int b = window.left / 8; b <= window.right / 8; ++b) black += black_in_byte(row[b]);
    rows[y - window.top] = black;
  }
  const std::optional<HoleProfile> hole = hole_profile(rows.first(window.height() - 1), window.top,
                                                       window.right - window.left, settings);
  if (!hole) return false;
  const int budget = image.y_dpi() * settings.skip / 300;
  const auto ignore = [](int) {};
  box.top = walk_to_edge(rows, window.top, hole->mean, window.top, hole->level, budget, ignore);
  box.bottom =
      walk_to_edge(rows, window.top, hole->mean, window.bottom, hole->level, budget, ignore);
  return hole_span_fits(box.top, box.bottom, image.y_dpi());
}

// The hole's left and right, from the black pixels of each column between its top and bottom.
// The columns where a gap was bridged are kept in `gaps`.
bool find_hole_columns(ImageView image, const punch_hole_settings_type& settings,
                       const Rect& window, Vector<int>& profile, Rect& box, GapColumns& gaps) {
  std::span<int> columns(profile.data() + window.left, window.width());
  for (int x = window.left; x <= window.right; ++x) {
    int black = 0;
    for (int y = box.top; y <= box.bottom; ++y)
      black += !(image.row(y)[x >> 3] & (0x80 >> (x & 7)));
    columns[x - window.left] = black;
  }
  const std::optional<HoleProfile> hole =
      hole_profile(columns.first(window.width() - 1), window.left, box.height(), settings);
  if (!hole) return false;
  const int budget = image.x_dpi() * settings.skip / 300;
  int used = 0;
  const auto remember = [&](int x) {
    if (used < count_of(gaps)) gaps[used++] = x;
  };
  // Gaps right next to the new edge were outside the hole after all.
  const auto drop_gaps_at = [&](int edge, int step) {
    for (int next = edge + step; used > 0 && gaps[used - 1] == next; next += step)
      gaps[--used] = -1;
  };
  box.left =
      walk_to_edge(columns, window.left, hole->mean, window.left, hole->level, budget, remember);
  drop_gaps_at(box.left, 1);
  box.right =
      walk_to_edge(columns, window.left, hole->mean, window.right, hole->level, budget, remember);
  drop_gaps_at(box.right, -1);
  return hole_span_fits(box.left, box.right, image.x_dpi());
}

// Shrinks the window in `box` to the hole's edges; false when they do not make a hole's box.
bool refine_hole_box(ImageView image, const punch_hole_settings_type& settings, Profiles& profiles,
                     Rect& box, GapColumns& gaps) {
  gaps.fill(-1);
  const Rect window = box;
  if (!find_hole_rows(image, settings, window, profiles.rows, box)) return false;
  if (!find_hole_columns(image, settings, window, profiles.columns, box, gaps)) return false;
  const int width = box.width();
  const int height = box.height();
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

// The state of one side's search.
struct HoleSearch {
  ImageView image;  // The working mask.
  const punch_hole_settings_type& settings;
  int factor = 1;  // How much the mask was enlarged.
  int dpi = 0;
  HoleOutlines outlines;
  Profiles profiles;
  int smallest = 0;  // Hole diameters in pixels.
  int largest = 0;

  bool centre_in_band(const punch_hole_type& slot) const {
    return point_between_tetragons(slot.center.x, slot.center.y, outlines.search_limit,
                                   outlines.band_limit);
  }
};

// The 8 x 8 blocks of the side bands that are mostly black, one byte each, with lone ones dropped
// where the resolution lets them be told from noise.
Image mark_candidate_blocks(const HoleSearch& search) {
  BlockMap blocks(search.image);
  mark_side_bands(blocks, search.image, search.outlines,
                  search.settings.mask_fill_percent * 64 / 100);
  if (search.dpi >= kCleaningDpi) blocks.clean();
  return std::move(blocks.image());
}

Status trace_candidate_regions(const HoleSearch& search, Image& blocks,
                               Vector<TracedComponent>& regions) {
  const int dpi = search.dpi;
  return trace_line_runs(blocks,
                         {.shape = TraceShape::kCross,
                          .min_width = dpi / 75,
                          .min_height = dpi / 75,
                          .min_pixels = dpi * (dpi / 30) / 300,
                          .limit = std::max(1, blocks.width() * blocks.height() / 4)},
                         regions);
}

// The pixels around a region of blocks in which its hole's edges are sought.
Rect search_window(const Rect& cells, ImageView image) {
  return {cells.left <= 2 ? 0 : 8 * cells.left - 16, cells.top <= 2 ? 0 : 8 * cells.top - 16,
          std::min(image.width() - 1, 8 * cells.right + 24),
          std::min(image.height() - 1, 8 * cells.bottom + 24)};
}

void accept_hole(const HoleSearch& search, HoleKind kind, punch_hole_type& slot) {
  slot.kind = kind;
  clamp_to_image(slot, search.image);
}

// A region of blocks, tested first as a rectangular hole and then as a round one.
std::optional<punch_hole_type> examine_region(HoleSearch& search, const Image& blocks,
                                              const TracedComponent& region) {
  const punch_hole_settings_type& settings = search.settings;
  const Rect cells = region.box();
  const int across = cells.width();
  const int down = cells.height();
  const int aspect = std::min(across, down) * 100 / std::max(across, down);
  if (aspect < settings.hole_mask_aspect_ratio_rect || 8 * across > search.largest ||
      8 * down > search.largest) {
    return std::nullopt;
  }
  const double slope = search.outlines.left_slope;
  punch_hole_type slot;
  GapColumns gaps;
  Rect refined = search_window(cells, search.image);
  const bool accepted = refine_hole_box(search.image, settings, search.profiles, refined, gaps);
  put_window(slot, refined, slope);
  if (!search.centre_in_band(slot)) return std::nullopt;
  const HoleCandidate candidate{search.image, gaps, slope};
  const int core = test_rect_hole(candidate, search.factor, settings.core_threshold_rect, slot);
  if (core == 0) return std::nullopt;
  if (search.centre_in_band(slot) && slot.diameter >= search.smallest &&
      slot.confidence >= settings.comp_hole_perc_rect) {
    punch_hole_side_flags(slot, search.outlines.band_limit);
    accept_hole(search, HoleKind::kRectangular, slot);
    return slot;
  }
  if (core <= settings.core_threshold_round || aspect < settings.hole_mask_aspect_ratio ||
      !accepted || !search.centre_in_band(slot)) {
    return std::nullopt;
  }
  put_window(slot, refined, slope);
  fit_round_hole(candidate, settings, slot);
  const int ring = count_ring_blocks(blocks, cells, slot, settings.margin);
  const bool fits = ring <= search.dpi * settings.max_margin_count / 300 &&
                    search.smallest <= slot.diameter && slot.diameter <= search.largest &&
                    slot.diameter >= 8 * down * settings.comp_hole_perc / 100 &&
                    slot.diameter >= 8 * across * settings.comp_hole_perc / 100 &&
                    search.centre_in_band(slot);
  if (!fits) return std::nullopt;
  punch_hole_side_flags(slot, search.outlines.band_limit);
  if (slot.confidence < settings.min_hole_conf) return std::nullopt;
  accept_hole(search, HoleKind::kRound, slot);
  return slot;
}

}  // namespace

Status find_holes(int factor, ImageView image, const tetragon_type& page,
                  const punch_hole_settings_type& settings, Vector<punch_hole_type>& holes) {
  holes.clear();
  if (!settings.find_round && !settings.find_rect && !settings.find_columns) return Status::kOk;
  const int dpi = image.x_dpi();
  HoleSearch search{.image = image,
                    .settings = settings,
                    .factor = factor,
                    .dpi = dpi,
                    .outlines = make_hole_outlines(page, dpi, settings),
                    .profiles = {Vector<int>(image.height()), Vector<int>(image.width())},
                    .smallest = px(settings.min_hole_diameter, dpi),
                    .largest = px(settings.max_hole_diameter, dpi)};
  Image blocks = mark_candidate_blocks(search);
  Vector<TracedComponent> regions;
  EQPX_TRY(trace_candidate_regions(search, blocks, regions));
  for (const TracedComponent& region : regions) {
    if (count_of(holes) + 1 >= kMaxPunchHoles) break;
    if (const std::optional<punch_hole_type> hole = examine_region(search, blocks, region)) {
      holes.push_back(*hole);
    }
  }
  return apply_hole_list_rules(image, search.outlines, settings, holes);
}

}  // namespace eqpx
