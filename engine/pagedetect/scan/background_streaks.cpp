/*
 * Marks columns whose colour departs from the background in bands of rows at the top and bottom of
 * the searched area. In each band the columns are classified by their levels, and runs of suspect
 * columns that are narrow enough are flagged. `streak_flags` first holds the top band's marks,
 * then those common to both bands. Smoothing comes last, because it widens marks and could
 * otherwise make separate streaks at top and bottom seem to overlap.
 */
#include "engine/pagedetect/scan/background_streaks.h"

#include <cstdlib>
#include <numeric>

namespace eqpx {
namespace {

enum class ColumnLook : uint8_t { kBackground, kStreak, kContent };

// A column whose levels differ by more than this many streak limits shows content.
constexpr int kContentLimits = 3;

struct ColumnLevels {
  int sum = 0;
  uint8_t lowest = kWhite;
  uint8_t highest = kBlack;
};

// One entry for each column of `band`.
Vector<ColumnLook> classify_columns(ImageView image, const Rect& band, int limit,
                                    const BackgroundModel& background) {
  const int width = band.width();
  Vector<ColumnLook> looks(width, ColumnLook::kBackground);
  for (int c = 0; c < measured_channels(image); ++c) {
    Vector<ColumnLevels> columns(width);
    for (int y = band.top; y <= band.bottom; ++y) {
      const uint8_t* level = image.pixel(band.left, y) + c;
      for (int x = 0; x < width; ++x) {
        const uint8_t seen = level[x * image.channels()];
        ColumnLevels& column = columns[x];
        column = {column.sum + seen, std::min(column.lowest, seen), std::max(column.highest, seen)};
      }
    }
    const auto mean = [&](int x) { return columns[x].sum / band.height(); };
    for (int x = 0; x < width; ++x) {
      // Content in one channel settles the column, even if an earlier channel took it for a
      // streak.
      if (columns[x].highest - columns[x].lowest > int64_t{kContentLimits} * limit) {
        looks[x] = ColumnLook::kContent;
      }
      // The outermost columns lack a neighbour for the smoothing and so can't become streaks.
      if (x == 0 || x == width - 1 || looks[x] != ColumnLook::kBackground) continue;
      // Averaging spreads a thin streak to its neighbours: with limit 10 and background 200, the
      // means 200, 200, 164, 200, 200 give 188 for the middle three, so all three are streaks.
      const int smoothed = (mean(x - 1) + mean(x) + mean(x + 1)) / 3;
      if (std::abs(smoothed - background[c].median) > limit) looks[x] = ColumnLook::kStreak;
    }
  }
  return looks;
}

// A streak starts at a streak column and must end, soon enough, at a background column.
void mark_narrow_runs(const Vector<ColumnLook>& looks, int max_width, std::span<int> flags) {
  for (auto start = looks.begin(); start != looks.end();) {
    start = std::find(start, looks.end(), ColumnLook::kStreak);
    // Content columns don't end a run, so streak, content, streak, background is a run of three
    // and all three are flagged. A run that reaches the last column without meeting background is
    // left unmarked.
    const auto end = std::find(start, looks.end(), ColumnLook::kBackground);
    if (end != looks.end() && end - start <= max_width) {
      std::fill_n(flags.begin() + (start - looks.begin()), end - start, 1);
    }
    start = end;
  }
}

// Drops lone marks, and joins and widens the others.
void smooth_column_flags(Interval columns, Vector<int>& flags) {
  constexpr int kReach = 3;
  // Read from a copy, so that marks set or dropped in this loop don't affect the next columns.
  const Vector<int> marks = flags;
  for (int x = columns.first; x <= columns.last; ++x) {
    const auto first = marks.begin() + std::max(x - kReach, 0);
    const auto end = marks.begin() + std::min(x + kReach + 1, count_of(marks));
    // The window has seven columns and needs two marks. Marks at 10 and 11 become 8 to 13, while a
    // mark with no other within three columns is dropped, its own window holding just one.
    flags[x] = std::accumulate(first, end, 0) > 1;
  }
}

}  // namespace

void detect_background_streaks(ImageView image, const page_detect_settings_type& settings,
                               const BackgroundModel& background, edges_struct& edges) {
  std::ranges::fill(edges.streak_flags, 0);
  const PerSide<int>& offsets = settings.offsets;
  const Rect area = Rect{offsets.left, offsets.top, image.width() - 1 - offsets.right,
                         image.height() - 1 - offsets.bottom}
                        .clipped_to(image.bounds());
  if (area.empty()) return;

  const int limit =
      image.is_color() ? settings.thr_streak_color_edge : settings.thr_streak_gray_edge;
  const auto find_streaks = [&](int first_row, int last_row, Vector<int>& flags) {
    const Rect band = Rect{area.left, first_row, area.right, last_row}.clipped_to(image.bounds());
    // The looks are counted from the band's left edge, hence the shifted span of flags.
    mark_narrow_runs(classify_columns(image, band, limit, background), settings.max_streak_width,
                     std::span(flags).subspan(area.left));
  };
  const int rows = std::clamp(settings.num_lines_check_streaks, 1, image.height());
  find_streaks(area.top, area.top + rows - 1, edges.streak_flags);
  find_streaks(area.bottom - rows + 1, area.bottom, edges.bottom_streaks);

  for (int x = area.left; x <= area.right; ++x) {
    // The top band's marks must be saved before the next line reduces them to those the bottom
    // band shares.
    edges.top_streaks[x] |= edges.streak_flags[x];
    edges.streak_flags[x] &= edges.bottom_streaks[x];
  }
  for (auto* flags : {&edges.streak_flags, &edges.top_streaks, &edges.bottom_streaks}) {
    smooth_column_flags(area.columns(), *flags);
  }
}

}  // namespace eqpx
