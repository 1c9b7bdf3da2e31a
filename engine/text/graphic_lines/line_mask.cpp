/*
 * Turns lines into mask pixels in steps that build on each other. Kept lines are drawn, the ragged
 * ink beside lines is added, and then pixels are given back where a stroke of text passes through.
 * The last step looks for ink outside the mask, so it has to follow the other two. Coordinates are
 * those of the line's direction, and LineMask swaps them for vertical lines.
 */
#include "engine/text/graphic_lines/line_mask.h"

#include <cstdlib>

namespace eqpx::graphiclines {
namespace {

// `outward` is -1 for the fringe above the line and 1 for that below.
void add_fringe_on_one_side(ImageView page, const graphic_line_candidate_type& line, int fringe,
                            int outward, LineMask mask) {
  // kInBand is the strip beside the line, kLoose the ink in it that was found to end there, and
  // kOutside the rest, the line itself included.
  enum Cell : uint8_t { kOutside, kInBand, kLoose };
  const Rect area = line.box.widened(0, fringe).clipped_to(page.bounds());
  Vector<Cell> cells(area.area(), kOutside);
  const auto row_at = [&](int y) {
    return &cells[static_cast<size_t>(y - area.top) * area.width()];
  };
  const auto lay = [&](int distance, Cell cell) {
    for (const line_segment_type& segment : line.segments) {
      const int y = segment.row + outward * distance;
      if (area.rows().contains(y))
        std::fill_n(row_at(y) + (segment.first - area.left), segment.length(), cell);
    }
  };
  for (int distance = 1; distance < fringe; ++distance) lay(distance, kInBand);
  // On a slanted line the shifted copies of one segment can fall on another segment, so the line's
  // own pixels are taken out after the band is laid.
  lay(0, kOutside);

  // From the outside in, ink is loose unless it goes on straight out of the band.
  for (int y = outward < 0 ? area.top : area.bottom; area.rows().contains(y); y -= outward) {
    const int beyond = y + outward;
    Cell* row = row_at(y);
    for (int i = 0, x = area.left; x <= area.right; ++i, ++x) {
      if (row[i] != kInBand || is_white(page.row(y), x)) continue;
      // The row beyond is already decided. With a fringe of 4, a stroke that is black up to
      // distance 4 stays out of the mask, while one that ends at distance 2 is loose there and
      // then at 1.
      if (!area.rows().contains(beyond) || is_white(page.row(beyond), x) ||
          row_at(beyond)[i] == kLoose) {
        row[i] = kLoose;
        mask.set(x, y);
      }
    }
  }
}

// The ink outside the mask that stands on the line (-1) or hangs from it (1), from left to right.
Vector<Point> find_attachments(ImageView page, const graphic_line_candidate_type& line, int outward,
                               LineMask mask) {
  Vector<Point> attachments;
  for (const line_segment_type& segment : line.segments) {
    const int y = segment.row + outward;
    if (y < 0 || y >= page.height()) continue;
    for (int x = segment.first; x <= segment.last; ++x) {
      // The segment may come from the thickened image, so the page itself must have ink on the
      // line's row too.
      if (is_black(page.row(y), x) && is_black(page.row(segment.row), x) && !mask.has(x, y)) {
        attachments.push_back({x, y});
      }
    }
  }
  std::ranges::sort(attachments, {}, &Point::x);
  return attachments;
}

// Frees the pixels between the two unless the stroke would be flatter than a diagonal.
void stitch(Point upper, Point lower, LineMask mask) {
  const int dx = lower.x - upper.x;
  const int dy = lower.y - upper.y;
  // This also turns away a lower point that is not below the upper one, so the division never
  // meets a dy of 0.
  if (std::abs(dx) > dy) return;
  // From (10, 5) to (13, 9) the freed pixels are (11, 6), (12, 7) and (12, 8); the two ends are
  // not in the mask anyway.
  for (int step = 1; step < dy; ++step) {
    mask.set(round_half_up(static_cast<double>(step) * dx / dy + upper.x), upper.y + step, false);
  }
}

}  // namespace

void draw_kept_lines(const RuledLines& lines, LineMask mask) {
  for (const graphic_line_candidate_type& line : lines.candidates) {
    if (!line.keep) continue;
    for (const line_segment_type& s : line.segments) mask.fill({s.first, s.row, s.last, s.row});
  }
}

void add_line_fringe(const RuledLines& lines, int fringe, LineMask mask) {
  // The band covers the distances from 1 to fringe - 1, so below 2 it would be empty.
  if (fringe < 2) return;
  for (const graphic_line_candidate_type& line : lines.candidates) {
    for (int outward : {-1, 1}) {
      add_fringe_on_one_side(lines.page, line, std::min(fringe, lines.page.height()), outward,
                             mask);
    }
  }
}

void stitch_crossings(const RuledLines& lines, LineMask mask) {
  for (const graphic_line_candidate_type& line : lines.candidates) {
    if (!line.keep) continue;
    // Both sides are gathered before anything is freed, so stitching one pair cannot add
    // attachments to the same line.
    const Vector<Point> above = find_attachments(lines.page, line, -1, mask);
    const Vector<Point> below = find_attachments(lines.page, line, 1, mask);
    // The farthest pair lies just above and just below the box, height + 1 rows apart. A wider
    // sideways step would be flatter than a diagonal, which stitch refuses.
    const int reach = line.box.height() + 1;
    for (Point upper : above) {
      auto lower = std::ranges::lower_bound(below, upper.x - reach, {}, &Point::x);
      for (; lower != below.end() && lower->x <= upper.x + reach; ++lower)
        stitch(upper, *lower, mask);
    }
  }
}

}  // namespace eqpx::graphiclines
