#include "engine/codeline/band/cell_refinement.h"

#include "engine/core/bits.h"

namespace eqpx::codeline {
namespace {

constexpr int kMaxWindowRows = 256;

// The black pixels in each row, or each column, of an area. Whatever lies outside it has none.
class InkProfile {
 public:
  InkProfile(ImageView band, const Rect& area, Axis axis, int ink_threshold)
      : threshold_(ink_threshold) {
    const Rect inside = area.clipped_to(band.bounds());
    if (inside.empty()) return;
    range_ = inside.along(axis);
    counts_.resize(range_.length());
    for (int y = inside.top; y <= inside.bottom; ++y) {
      const uint8_t* row = band.row(y);
      if (axis == Axis::kVertical) {
        counts_[y - inside.top] = count_black(row, inside.left, inside.right);
        continue;
      }
      for (int x = inside.left; x <= inside.right; ++x)
        counts_[x - inside.left] += is_black(row, x);
    }
  }

  int operator[](int at) const { return range_.contains(at) ? counts_[at - range_.first] : 0; }
  bool has_ink(int at) const { return (*this)[at] > threshold_; }

  // The count at which a stroke like the one here is taken to end.
  int stroke_level(int at) const { return std::max((*this)[at] / 2, threshold_); }

  // The first position, going from `from` by `step`, that has less than `level` or is past `limit`.
  int first_below(int level, int from, int step, int limit) const {
    while (step * (limit - from) >= 0 && (*this)[from] >= level) from += step;
    return from;
  }

  // The first position past the stroke at `from`, at most one past `limit`.
  int past_stroke(int from, int step, int limit) const {
    return first_below(stroke_level(from) + 1, from + step, step, limit);
  }

  // The first position that holds ink or is past `limit`.
  int first_ink(int from, int step, int limit) const {
    while (step * (limit - from) >= 0 && !has_ink(from)) from += step;
    return from;
  }

 private:
  int threshold_;
  Interval range_;
  Vector<int> counts_;
};

// The bottom or right edge: outward to the end of its stroke, or else inward to the nearest ink.
int settle_far_edge(const InkProfile& ink, int edge, Interval window) {
  if (!ink.has_ink(edge)) return ink.first_ink(std::min(edge, window.last), -1, window.first);
  const int past = ink.past_stroke(edge, 1, window.last);
  return past < window.last ? past : edge;
}

bool settle_rows(ImageView band, const CellRefinement& refinement, Interval rows, Rect& box) {
  const InkProfile ink(band, {box.left, rows.first, box.right, rows.last}, Axis::kVertical,
                       refinement.ink_threshold);
  const int bottom = settle_far_edge(ink, box.bottom, rows);
  const int top =
      std::max(rows.first, ink.has_ink(box.top) ? ink.past_stroke(box.top, -1, rows.first)
                                                : ink.first_ink(box.top, 1, bottom));
  if (bottom <= top || bottom - top + 1 < truncate(3 * refinement.tenth)) return false;
  box.top = top;
  box.bottom = bottom;
  return true;
}

bool settle_columns(ImageView band, const CellRefinement& refinement, Rect& box) {
  const double tenth = refinement.tenth;
  const Interval allowed = refinement.columns;
  const Interval window{std::max(allowed.first, box.left - refinement.left_reach),
                        std::min(allowed.last, box.right + refinement.right_reach)};
  const InkProfile ink(band, {allowed.first, box.top, window.last, box.bottom}, Axis::kHorizontal,
                       refinement.ink_threshold);
  const int right = settle_far_edge(ink, box.right, window);

  // The left edge is sought from a character's width before the right one.
  const int expected = std::max(allowed.first, round_half_up(right - 7 * tenth));
  int left = box.left;
  if (!ink.has_ink(expected)) {
    left = std::max(window.first, ink.first_ink(expected, 1, right));
  } else if (const int past = ink.past_stroke(expected, -1, window.first); past > window.first) {
    left = past;
  }
  if (right <= left || right - left + 1 < round_half_up(2 * tenth)) return false;
  if (right - left > round_half_up(8 * tenth) && ink[left + 1] <= ink[right - 1]) {
    left = right - round_half_up(7 * tenth);
  }
  box.left = left;
  box.right = right;
  return true;
}

// Fits the rows to the settled columns. A cell that has lost much at one end only is taken to hold
// a short character, whose other end is sought anew; other losses are undone.
void finish_rows(ImageView band, const CellRefinement& refinement, Interval rows,
                 const Rect& placed, Rect& box) {
  const InkProfile ink(band, {box.left, rows.first, box.right, rows.last}, Axis::kVertical,
                       refinement.ink_threshold);
  const int settled_top = box.top;
  box.bottom = ink.first_below(ink.stroke_level(box.bottom - 1), box.bottom, 1, rows.last) - 1;
  box.top = ink.first_below(ink.stroke_level(box.top + 1), box.top, -1, rows.first) + 1;

  const int lost_above = box.top - placed.top;
  const int lost_below = placed.bottom - box.bottom;
  const double much = 2 * refinement.tenth;
  if (refinement.lenient) {
    if (std::abs(lost_above) > much) box.top = placed.top;
    if (std::abs(lost_below) > much) box.bottom = placed.bottom;
  } else if (lost_above > much && lost_below < much) {
    box.bottom = ink.first_below(ink[box.top + 2] / 2, settled_top + 3, 1, box.bottom) - 1;
  } else if (lost_above < much && lost_below > much) {
    box.top = ink.first_below(ink[box.bottom - 2] / 2, box.bottom - 3, -1, rows.first) + 1;
  } else {
    if (lost_above > refinement.tenth / 2) box.top = placed.top;
    if (lost_below > refinement.tenth / 2) box.bottom = placed.bottom;
  }
}

}  // namespace

void refine_char_cell(ImageView band, const CellRefinement& refinement, Cell& cell) {
  const Rect placed = cell.box;
  const Interval rows{std::max(0, placed.top - refinement.vertical_reach),
                      std::min(band.height() - 1, placed.bottom + refinement.vertical_reach)};
  if (rows.length() > kMaxWindowRows) return;
  cell.blank =
      !settle_rows(band, refinement, rows, cell.box) || !settle_columns(band, refinement, cell.box);
  if (!cell.blank) finish_rows(band, refinement, rows, placed, cell.box);
}

}  // namespace eqpx::codeline
