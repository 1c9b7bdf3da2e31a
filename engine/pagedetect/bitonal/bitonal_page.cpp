/*
 * Scans a 1-bit image inward from its borders, notes on the sampled lines where the page begins,
 * and fits an outline to those positions. Rows go first; the columns in which they met the page
 * limit the second pass. Both passes collect their points in the outline's edges, from which a
 * tube of side lines is chosen; the points are then cleaned with its help and give the crop box.
 * The scanner reads the streak flags in place, so they have to be filled before the search.
 */
#include "engine/pagedetect/bitonal/bitonal_page.h"

#include <bit>

#include "engine/core/bits.h"
#include "engine/imaging/pixel_rows.h"
#include "engine/pagedetect/edges/crop_box.h"
#include "engine/pagedetect/edges/edge_points.h"
#include "engine/pagedetect/edges/side_evaluation.h"
#include "engine/pagedetect/edges/tube_choice.h"
#include "engine/pagedetect/side_frame.h"

namespace eqpx {
namespace {

using namespace pagedetect;

constexpr int kLongestRun = 9;  // That still fits two bytes wherever it starts in the first.

// Finds where the page begins on a line: at the first run of pixels that are not background.
class LineScanner {
 public:
  // The skip setting for the background's colour gives the run length, held to 1 to 9: a setting
  // of 0 acts as 1, one of 20 as 9.
  LineScanner(ImageView image, bool white_background, const page_detect_settings_type& settings,
              std::span<const int> streak_columns)
      : image_(image),
        background_(white_background ? kWhite : kBlack),
        run_(std::clamp(white_background ? settings.bw_white_skip : settings.bw_black_skip, 1,
                        kLongestRun)),
        offsets_(settings.offsets),
        streak_columns_(streak_columns) {}

  int find(Side side, int line) const {
    return is_vertical(side) ? scan_row_for_page(side, line) : scan_column_for_page(side, line);
  }

 private:
  // A set bit for each page pixel.
  unsigned page_bits(const uint8_t* row, int byte) const {
    return (row[byte] ^ background_) & imaging::bits_within(byte, image_.bounds().columns());
  }

  // How far from the border that `side` faces the first run starts in the two bytes' outer one.
  std::optional<int> run_start(Side side, unsigned window) const {
    // Each shift keeps only the starts that have one more page pixel further inward. With a run of
    // 3 and the near window 0000 0111 0000 0000, the first byte shrinks to 0000 0110 and then to
    // 0000 0100, which gives 5 skipped pixels.
    unsigned starts = window;
    for (int i = 1; i < run_; ++i) starts &= is_near(side) ? window << i : window >> i;
    const auto outer = static_cast<uint8_t>(is_near(side) ? starts >> 8 : starts);
    if (outer == 0) return std::nullopt;
    return is_near(side) ? std::countl_zero(outer) : std::countr_zero(outer);
  }

  int scan_row_for_page(Side side, int y) const {
    const uint8_t* row = image_.row(y);
    const int bytes = image_.row_bytes();
    // Bytes are taken in pairs, so a row of a single byte yields no edge.
    for (int i = 0; i < bytes - 1; ++i) {
      const int byte = is_near(side) ? i : bytes - 1 - i;
      if (row[byte] == background_) continue;
      const int first = is_near(side) ? byte : byte - 1;
      const unsigned window = page_bits(row, first) << 8 | page_bits(row, first + 1);
      const std::optional<int> skipped = run_start(side, window);
      if (!skipped) continue;

      // On the far side the skipped pixels count from the byte's right end: byte 5 with 2 skipped
      // gives 8 * 5 + 7 - 2 = 45.
      const int x = 8 * byte + (is_near(side) ? *skipped : 7 - *skipped);
      const int page_pixels = std::popcount(window);
      const int black = background_ == kWhite ? page_pixels : 16 - page_pixels;
      const int streak_pixels = (is_near(side) ? 16 : 15) - *skipped;
      // On a flagged streak column the window's black pixels must exceed half of `streak_pixels`:
      // with 4 skipped on the near side that is 12, so 7 must be black. If they do not, the scan
      // moves on by a byte.
      if (streak_columns_[x] == 0 || 2 * black > streak_pixels) return pushed_out(side, row, x);
    }
    return kLineWithoutEdge;
  }

  // Within the offsets, where the image is unreliable, the page reaches to the next white pixel.
  int pushed_out(Side side, const uint8_t* row, int x) const {
    // With a left offset of 10, a run at column 8 and the nearest white pixel at 3, the page
    // starts at 4. Without a white pixel before the border, x stays.
    if (is_near(side)) {
      for (int k = x - 1; x <= offsets_.left + 1 && k >= 0; --k) {
        if (is_white(row, k)) return k + 1;
      }
    } else if (x >= image_.width() - 1 - offsets_.right) {
      const int white = find_pixel(row, x + 1, image_.width(), true);
      if (white < image_.width()) return white;
    }
    return x;
  }

  // Tests every so many rows only: a run cannot hide between them.
  int scan_column_for_page(Side side, int x) const {
    const int height = image_.height();
    const auto row_at = [&](int depth) { return is_near(side) ? depth : height - 1 - depth; };
    const auto is_page = [&](int depth) {
      return is_white(image_.row(row_at(depth)), x) != (background_ == kWhite);
    };
    const int slack = is_near(side) ? 1 : 0;
    // With a run of 4 the depths are 3, 7, 11 and so on, and a run from 4 to 7 is met at 7. The
    // bounds also keep the growth below inside the image, as it reaches at most run_ - 1 rows
    // either way.
    for (int depth = run_ - 1; depth <= height - run_ - slack; depth += run_) {
      if (!is_page(depth)) continue;
      // Grows toward the border first, then inward, up to `run_` pixels. `first` is the run's true
      // start, since a run reaching back to the previous tested depth would have been accepted
      // there.
      int first = depth;
      int last = depth;
      while (last - first + 1 < run_ && is_page(first - 1)) --first;
      while (last - first + 1 < run_ && is_page(last + 1)) ++last;
      if (last - first + 1 < run_) continue;

      for (int k = first - 1; first <= offsets_[side] + slack && k >= 0; --k) {
        if (is_page(k)) return row_at(k + 1);
      }
      return row_at(first);
    }
    return kLineWithoutEdge;
  }

  ImageView image_;
  uint8_t background_;
  int run_;
  PerSide<int> offsets_;
  std::span<const int> streak_columns_;
};

struct Sweep {
  Vector<int> near;
  Vector<int> far;
  Interval page_range = {0, 0};  // Of the positions, with a margin, on a grid of 16 pixels.
};

Sweep sweep_lines(const LineScanner& scanner, ImageView image, Axis axis, Interval lines,
                  int step) {
  const auto [near_side, far_side] = sides_ending(axis);
  const Vector<int> unsearched(image.extent(other(axis)), kLineNotSearched);
  Sweep sweep = {unsearched, unsearched};
  Interval range = {INT_MAX, -1};
  for (int line = lines.first; line <= lines.last; line += step) {
    sweep.near[line] = scanner.find(near_side, line);
    const bool met_page = sweep.near[line] >= 0;
    // A row that misses the page from the near side is still searched from the far side, but does
    // not count for the page range. A column is not searched further.
    if (met_page || axis == Axis::kHorizontal) sweep.far[line] = scanner.find(far_side, line);
    if (!met_page) continue;
    range = {std::min(range.first, sweep.near[line]), std::max(range.last, sweep.far[line])};
  }
  // If no line met the page, the range stays {0, 0} and a following column pass scans column 0
  // only.
  if (range.last >= 0) {
    // Both ends round down to the grid: positions 37 to 610 give 16 to 608. A first position below
    // 8 gives 0, not a negative line, because the division truncates towards zero.
    sweep.page_range = {(range.first - 8) / 16 * 16,
                        std::min(range.last + 8, image.extent(axis) - 1) / 16 * 16};
  }
  return sweep;
}

void collect_edge_points(const LineScanner& scanner, ImageView image, int step,
                         const page_detect_settings_type& settings, edges_struct& edges) {
  edges.column_step = edges.row_step = step;
  Interval lines = image.bounds().rows();
  for (Axis axis : kBothAxes) {
    const Sweep sweep = sweep_lines(scanner, image, axis, lines, step);
    find_page_edge_points({.axis = axis,
                           .lines = {lines.first + step, lines.last - step},
                           .step = step,
                           .length = image.extent(axis),
                           .page_range = sweep.page_range,
                           .near_positions = sweep.near,
                           .far_positions = sweep.far},
                          settings, edges);
    lines = sweep.page_range;  // Only the columns in which the rows met the page.
  }
}

}  // namespace

void find_page_edges(ImageView image, bool white_background,
                     const page_detect_settings_type& settings, PageOutline& outline,
                     page_result_type& result) {
  const int width = image.width();
  const int height = image.height();
  edges_struct& edges = outline.edges;
  page_tetragons_type& fit = outline.fit;
  const ScanDensity density = choose_scan_density(white_background, width, height, settings);
  const LineScanner scanner(image, white_background, settings, edges.streak_flags);
  collect_edge_points(scanner, image, density.step, settings, edges);

  TubeChoice tube;
  tube.stats.position = {0, 1.0 * width, 0, 1.0 * height};
  choose_side_tube(settings, edges, tube);
  report_side_tube(settings, tube, edges, fit, result);
  clean_edge_points({width, height, density.min_neighbours}, settings, tube.stats,
                    fit.crop_tetragon, result.angle, edges);
  fit.crop_tetragon =
      determine_crop_box(width, height, edges, nullptr, settings.passthrough_angle_thr, result);
  // Without a page, `outline.lms` keeps the value it came with.
  if (!fit.found) return;

  for (Side side : kAllSides) {
    // The marker for a missing side may have either sign.
    edges.fitted[side] = std::abs(tube.stats.position[side]) != kMissingSidePosition;
  }
  // A side that was not seen lies far outside the image; there the crop box says more.
  const bool is_whole = edges.fitted == PerSide<bool>{true, true, true, true};
  // One missing side is enough to replace the whole fitted tetragon, not just that side.
  outline.lms = {true, is_whole ? fit.tetragon : fit.crop_tetragon, fit.crop_tetragon};
}

}  // namespace eqpx
