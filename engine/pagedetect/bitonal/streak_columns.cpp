#include "engine/pagedetect/bitonal/streak_columns.h"

#include <cstdlib>
#include <numeric>

#include "engine/core/bits.h"
#include "engine/imaging/rotate/quarter_turn.h"

namespace eqpx::pagedetect {
namespace {

constexpr int kMaxStreaks = 100;
constexpr int kSegments = 7;
constexpr int kMinDarkRun = 4;
constexpr int kMinWhiteRun = 3;

// What a segment of a column says of a streak there.
enum Evidence { kAgainst = 0, kDoubtful = 1, kNeutral = 2, kLikely = 3, kCertain = 4 };
using ColumnEvidence = std::array<int, kSegments>;

using Streaks = Vector<streak_column_type>;
using Bits = Vector<uint8_t>;

// The rows of a column that have some property, a set bit for each. `columns` is the transposed
// image, and `rule` gets eight rows at a time of the column and of its two neighbours.
template <class Rule>
Bits rows_where(ImageView columns, int x, Rule rule) {
  Bits bits(columns.row_bytes());
  const uint8_t* left = columns.row(x - 1);
  const uint8_t* middle = columns.row(x);
  const uint8_t* right = columns.row(x + 1);
  for (int i = 0; i < count_of(bits); ++i) bits[i] = rule(left[i], middle[i], right[i], i);
  return bits;
}

Bits thin_dark_rows(ImageView columns, int x) {
  return rows_where(columns, x,
                    [](int left, int own, int right, int) { return ~own & left & right; });
}

// Calls `visit(first, end)` for each run of set bits within `rows`.
template <class Visit>
void for_each_run(const Bits& bits, Interval rows, Visit visit) {
  const int limit = rows.last + 1;
  for (int end = rows.first; end < limit;) {
    const int first = find_pixel(bits.data(), end, limit, true);
    if (first == limit) break;
    end = find_pixel(bits.data(), first, limit, false);
    visit(first, end);
  }
}

int pixels_in_dark_runs(const Bits& bits, Interval rows) {
  int pixels = 0;
  for_each_run(bits, rows, [&](int first, int end) {
    if (end - first >= kMinDarkRun) pixels += end - first;
  });
  return pixels;
}

int black_pixels(ImageView columns, int x, Interval rows) {
  return rows.empty() ? 0 : count_black(columns.row(x), rows.first, rows.last);
}

void add_streak(int x, StreakKind kind, const ColumnEvidence& evidence, Streaks& streaks) {
  if (count_of(streaks) < kMaxStreaks) {
    streaks.push_back({x, kind, std::accumulate(evidence.begin(), evidence.end(), 0)});
  }
}

// The ends do not count: there the page may not have arrived yet.
bool accept_segment_classes(const ColumnEvidence& evidence) {
  const std::span inner(evidence.begin() + 1, evidence.end() - 1);
  return std::ranges::count(inner, kAgainst) <= 1 && std::ranges::count(inner, kCertain) >= 1;
}

// A quarter inch at the top, five equal parts, and the rest.
Interval inch_segment(int index, int height, int dpi) {
  const auto start = [&](int i) {
    if (i == 0 || i == kSegments) return i == 0 ? 0 : height;
    return std::min(dpi / 4 + (i - 1) * std::max((height - dpi / 2) / 5, 0), height);
  };
  return {start(index), start(index + 1) - 1};
}

// What one segment of a column holds of a dark line one or two pixels wide.
struct DarkLineStats {
  int64_t white = 0;
  int thin_pixels = 0;  // In runs of black pixels between white neighbours.
  int line_pixels = 0;  // In runs of black pixels on a line at most two pixels wide.
};

// The runs of the column at `x`: of black pixels with white neighbours, and of black pixels on a
// dark line at most two pixels wide.
struct DarkRuns {
  Bits thin;
  Bits line;
};

DarkRuns dark_runs(ImageView columns, int x) {
  const uint8_t* far_left = columns.row(x - 2);
  const uint8_t* far_right = columns.row(x + 2);
  return {thin_dark_rows(columns, x),
          rows_where(columns, x, [&](int left, int own, int right, int i) {
            return ~own & ((right & (left | far_left[i])) | (far_right[i] & left));
          })};
}

DarkLineStats segment_dark_line_stats(ImageView columns, int x, const DarkRuns& runs,
                                      Interval rows) {
  return {rows.length() - black_pixels(columns, x, rows), pixels_in_dark_runs(runs.thin, rows),
          pixels_in_dark_runs(runs.line, rows)};
}

void scan_dark_streak_columns(ImageView columns, int line_percent, Streaks& streaks) {
  constexpr int kTelltalePixels = 15;
  for (int x = 3; x <= columns.height() - 4; ++x) {
    const DarkRuns runs = dark_runs(columns, x);
    ColumnEvidence of_line;
    ColumnEvidence of_thin;
    for (int i = 0; i < kSegments; ++i) {
      const Interval rows = inch_segment(i, columns.width(), columns.x_dpi());
      const auto [white, in_thin, in_line] = segment_dark_line_stats(columns, x, runs, rows);
      const bool mostly_white = white > rows.length() / 4;
      const auto otherwise = [&](int pixels) {
        return mostly_white && pixels < kTelltalePixels ? kAgainst : kNeutral;
      };
      of_line[i] = in_line >= kTelltalePixels && in_line > (in_line + white) * line_percent / 100
                       ? kCertain
                       : otherwise(in_line);
      of_thin[i] = in_thin > (in_thin + white) / 50 ? kCertain : otherwise(in_thin);
    }
    if (accept_segment_classes(of_line)) {
      add_streak(x, StreakKind::kDarkLine, of_line, streaks);
    } else if (accept_segment_classes(of_thin)) {
      add_streak(x, StreakKind::kThinDark, of_thin, streaks);
    }
  }
}

Interval equal_segment(int index, int height) {
  return {std::max(index * height / kSegments, 1), (index + 1) * height / kSegments - 1};
}

// What one segment of a column holds of a thin white line or of a dashed dark one.
struct ThinRunStats {
  int black = 0;
  int dash_pixels = 0;        // Short thin dark runs with plain white above and below.
  int thin_white_pixels = 0;  // In runs of white pixels between black neighbours.
  int boundaries = 0;         // Thin white runs that border on black along the column.
};

struct ThinRuns {
  Bits dark;   // Black pixels with white neighbours.
  Bits clean;  // White pixels with white neighbours.
  Bits white;  // White pixels with black neighbours.
};

ThinRuns thin_runs(ImageView columns, int x) {
  return {
      thin_dark_rows(columns, x),
      rows_where(columns, x, [](int left, int own, int right, int) { return left & own & right; }),
      rows_where(columns, x,
                 [](int left, int own, int right, int) { return own & ~left & ~right; })};
}

ThinRunStats segment_thin_run_stats(ImageView columns, int x, const ThinRuns& runs, Interval rows) {
  const int dash_limit = columns.x_dpi() / 4;
  const uint8_t* column = columns.row(x);
  ThinRunStats stats = {.black = black_pixels(columns, x, rows)};
  for_each_run(runs.dark, rows, [&](int first, int end) {
    const int length = end - first;
    if (length >= kMinDarkRun && length < dash_limit && end <= rows.last &&
        is_white(runs.clean.data(), first - 1) && is_white(runs.clean.data(), end)) {
      stats.dash_pixels += length;
    }
  });
  for_each_run(runs.white, rows, [&](int first, int end) {
    const int length = end - first;
    if (length >= kMinWhiteRun && length < rows.length()) stats.thin_white_pixels += length;
    const bool ends_in_black = end <= rows.last && is_black(column, end);
    stats.boundaries += ends_in_black ? length >= kMinWhiteRun : is_black(column, first - 1);
  });
  return stats;
}

Evidence white_line_evidence(int thin_white, int black) {
  if (thin_white >= std::max(black, 1)) return thin_white >= 11 ? kCertain : kLikely;
  return black >= 16 ? kAgainst : black >= 1 ? kDoubtful : kNeutral;
}

// Dashed dark lines and thin white ones, in the columns that are no streak yet.
void scan_thin_streak_columns(ImageView columns, Streaks& streaks) {
  constexpr int kMinDashPixels = 10;
  for (int x = 1; x < columns.height() - 1; ++x) {
    if (std::ranges::find(streaks, x, &streak_column_type::column) != streaks.end()) continue;
    const ThinRuns runs = thin_runs(columns, x);
    ColumnEvidence of_dashes;
    ColumnEvidence of_white;
    int thin_white = 0;
    int boundaries = 0;
    for (int i = 0; i < kSegments; ++i) {
      const ThinRunStats stats =
          segment_thin_run_stats(columns, x, runs, equal_segment(i, columns.width()));
      of_dashes[i] = stats.dash_pixels >= kMinDashPixels ? kCertain : kAgainst;
      of_white[i] = white_line_evidence(stats.thin_white_pixels, stats.black);
      thin_white += stats.thin_white_pixels;
      boundaries += stats.boundaries;
    }
    if (std::ranges::count(of_dashes, kCertain) >= 2) {
      add_streak(x, StreakKind::kDashed, of_dashes, streaks);
    }
    const auto against = std::ranges::count(of_white, kAgainst);
    const auto in_favour = std::ranges::count_if(of_white, [](int e) { return e >= kLikely; });
    if (thin_white >= (boundaries >= 2 ? 35 : 50) && against <= 2 &&
        in_favour >= (against < 2 ? 1 : 2)) {
      add_streak(x, StreakKind::kThinWhite, of_white, streaks);
    }
  }
}

// A dark and a white streak side by side are one.
void merge_adjacent_streaks(Streaks& streaks) {
  for (int i = 0; i < count_of(streaks); ++i) {
    for (int j = i + 1; j < count_of(streaks); ++j) {
      if (std::abs(streaks[i].column - streaks[j].column) != 1 ||
          streaks[i].is_white() == streaks[j].is_white()) {
        continue;
      }
      const int white = streaks[i].is_white() ? i : j;
      const int dark = i + j - white;
      const bool dark_stays =
          streaks[dark].kind == StreakKind::kDarkLine || streaks[dark].score > streaks[white].score;
      const int loser = dark_stays ? white : dark;
      streaks.erase(streaks.begin() + loser);
      if (loser == i) j = i;
    }
  }
}

bool is_page_edge(ImageView bitonal, ImageView input, int x, int edge_levels, int edge_percent) {
  constexpr int kMaxHalfWidth = 3;
  constexpr int kSampleDistance = 4;
  constexpr int kReach = kMaxHalfWidth + kSampleDistance;
  if (x <= kReach || x >= bitonal.width() - kReach) return false;

  int64_t examined = 0;
  int edge_rows = 0;
  for (int y = 0; y < bitonal.height(); ++y) {
    const uint8_t* row = bitonal.row(y);
    if (is_white(row, x)) continue;
    const auto to_white = [&](int direction) {
      int distance = 1;
      while (distance <= kMaxHalfWidth && is_black(row, x + direction * distance)) ++distance;
      return distance;
    };
    const int left = to_white(-1);
    const int right = to_white(1);
    if (std::max(left, right) > kMaxHalfWidth) break;

    const uint8_t* before = input.pixel(x - left - kSampleDistance, y);
    const uint8_t* after = input.pixel(x + right + kSampleDistance, y);
    ++examined;
    edge_rows += !std::equal(before, before + input.bits() / 8, after,
                             [&](int a, int b) { return std::abs(a - b) <= edge_levels; });
  }
  return examined > bitonal.height() / 4 && edge_rows > edge_percent * examined / 100;
}

}  // namespace

Status find_streak_columns(ImageView bitonal, int line_percent, Streaks& streaks) {
  streaks.clear();
  Image columns;
  EQPX_TRY(transpose_image(bitonal, columns));
  columns.set_dpi(bitonal.y_dpi(), bitonal.x_dpi());

  scan_dark_streak_columns(columns, line_percent, streaks);
  scan_thin_streak_columns(columns, streaks);
  merge_adjacent_streaks(streaks);
  std::ranges::sort(streaks, {}, &streak_column_type::column);
  return Status::kOk;
}

void verify_streak_columns(ImageView bitonal, ImageView input, int edge_levels, int edge_percent,
                           Streaks& streaks) {
  if (input.is_bitonal()) return;
  std::erase_if(streaks, [&](const streak_column_type& streak) {
    return !streak.is_white() &&
           is_page_edge(bitonal, input, streak.column, edge_levels, edge_percent);
  });
}

}  // namespace eqpx::pagedetect
