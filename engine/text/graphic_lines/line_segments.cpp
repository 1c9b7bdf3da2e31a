#include "engine/text/graphic_lines/line_segments.h"

#include "engine/core/bits.h"

namespace eqpx::graphiclines {
namespace {

// The uncrossed columns of a run from `position` on, up to a crossed stretch that is too long.
// Moves `position` to where that was seen, or past the run.
Interval next_piece(const run_type& run, const Crossings& crossings, int max_fat_stretch,
                    int& position) {
  while (position <= run.last && crossings.is_crossed(position, run.row)) ++position;
  Interval piece{position, position - 1};
  for (; position <= run.last; ++position) {
    if (!crossings.is_crossed(position, run.row)) {
      piece.last = position;
    } else if (position - piece.last > max_fat_stretch) {
      break;
    }
  }
  return piece;
}

// Whether the pixel is free of ink that goes on for two rows, or to both sides.
bool stands_free(ImageView image, int x, int y) {
  if (y < 2 || y > image.height() - 3) return true;
  const auto ink = [&](int dy) { return is_black(image.row(y + dy), x); };
  return !ink(1) && !ink(ink(-1) ? -2 : 2);
}

bool has_clean_stretch(const line_segment_type& segment, const Crossings& crossings, int length) {
  int clean = 0;
  for (int x = segment.first; x < segment.last && clean < length; ++x) {
    clean = crossings.is_crossed(x, segment.row) ? 0 : clean + 1;
  }
  return clean >= length;
}

}  // namespace

Crossings::Crossings(const run_list_type& columns, int max_thickness, int reach)
    : reach_(std::max(0, reach)) {
  for (int column = 0; column + 1 < count_of(columns.row_first); ++column) {
    long_runs_.row_first.push_back(count_of(long_runs_.runs));
    for (const run_type& run : columns.row(column)) {
      if (run.last - run.first > max_thickness) long_runs_.runs.push_back(run);
    }
  }
  long_runs_.row_first.push_back(count_of(long_runs_.runs));
}

Vector<line_segment_type> extract_line_segments(ImageView image, const run_list_type& runs,
                                                const Crossings& crossings,
                                                const find_lines_settings_type& settings) {
  const int min_length = std::max(1, settings.min_seg_length2);
  Vector<line_segment_type> segments;
  for (const run_type& run : runs.runs) {
    for (int position = run.first; run.last - position + 1 >= min_length;) {
      Interval piece = next_piece(run, crossings, settings.max_fat_stretch, position);
      if (piece.length() < min_length) piece = {run.last, run.last};

      // What crosses a line at its very end, as in a corner, belongs to it.
      if (piece.first - run.first <= settings.max_line_thickness) piece.first = run.first;
      if (run.last - piece.last <= settings.max_line_thickness) piece.last = run.last;
      if (piece.length() <= min_length) continue;
      const line_segment_type segment{run.row, piece.first, piece.last,
                                      stands_free(image, piece.first, run.row),
                                      stands_free(image, piece.last, run.row)};
      if (has_clean_stretch(segment, crossings, settings.min_seg_length))
        segments.push_back(segment);
    }
  }
  return segments;
}

}  // namespace eqpx::graphiclines
