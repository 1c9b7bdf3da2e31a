/*
 * Decides whether a 1-bit page was printed by a dot-matrix printer. Each upright band is split
 * into lines at blank rows, and a line is kept if its height, its share of ink and the width of
 * its characters suit such print. Lines that continue from one band into the next are counted, and
 * the page is accepted when the count exceeds a setting. If the page fails upright, the same
 * search runs on its transposed copy.
 */
#include "engine/binarize/dot_matrix.h"

#include <cstdlib>
#include <optional>

#include "engine/core/bits.h"
#include "engine/imaging/measure/counts.h"
#include "engine/imaging/rotate/quarter_turn.h"

namespace eqpx::binarization {
namespace {

// Cuts a page into upright bands, finds the lines of each, and pairs them with the next band's.
class DotMatrixSearch {
 public:
  DotMatrixSearch(ImageView page, int dpi, const dot_matrix_settings& settings)
      : page_(page), dpi_(dpi), settings_(settings) {}

  // Counts pieces of lines rather than lines: one that runs through four bands adds 2 for the
  // first pair and 1 for each later band, 4 in all. `matched` keeps a piece from being counted
  // twice.
  int dot_matrix_line_count() const {
    Vector<Line> previous;
    int count = 0;
    // The first band is searched even on a narrow page; later ones must end before the right edge.
    for (int left = 0; left == 0 || left + band_width_ < page_.width(); left += band_width_) {
      Vector<Line> lines = find_lines(left);
      for (Line& a : previous) {
        for (Line& b : lines) {
          if (!continues(a.rows, b.rows)) continue;
          count += !a.matched + !b.matched;
          a.matched = b.matched = true;
        }
      }
      previous = std::move(lines);
    }
    return count;
  }

 private:
  struct Line {
    Interval rows;
    bool matched = false;
  };

  int pixels(int at_200_dpi) const {
    return static_cast<int>(std::clamp<int64_t>(int64_t{dpi_} * at_200_dpi / 200, 0, 1 << 20));
  }

  bool continues(Interval a, Interval b) const {
    const int jump = pixels(settings_.line_jump);
    return std::abs(a.first - b.first) <= jump && std::abs(a.last - b.last) <= jump &&
           std::abs(a.length() - b.length()) <= pixels(settings_.line_increase);
  }

  // A line is a stretch of inked rows with enough blank ones before and after it.
  Vector<Line> find_lines(int left) const {
    const Rect band =
        Rect{left, 0, left + band_width_ - 1, page_.height()}.clipped_to(page_.bounds());
    const int blank_run = pixels(settings_.blank_lines);
    const int blank_level = pixels(settings_.blank_lines_count);
    Vector<int> inked;
    for (int y = 0; y < band.height(); ++y) {
      if (count_black(page_.row(y), band.left, band.right) > blank_level) inked.push_back(y);
    }

    Vector<Line> lines;
    for (size_t first = 0, last = 0; first < inked.size(); first = ++last) {
      // With a `blank_run` of 4, inked rows 10 and 14 join into one line. Rows 10 and 15 are
      // split, but the 4 blank rows between them are too few for the line that starts at 15; one
      // starting at 16 would pass.
      const int blank_before = first > 0 ? inked[first] - inked[first - 1] - 1 : inked[first];
      while (last + 1 < inked.size() && inked[last + 1] - inked[last] <= blank_run) ++last;
      const Interval rows{inked[first], inked[last]};
      // Later lines lie lower still, so the search of this band can end.
      if (rows.last + blank_run >= band.height() || rows.first + blank_run >= band.bottom) break;
      if (blank_before > blank_run && count_of(lines) < band.height() / line_height_ &&
          is_dot_matrix_line({band.left, rows.first, band.right, rows.last})) {
        lines.push_back({rows});
      }
    }
    return lines;
  }

  bool is_dot_matrix_line(const Rect& line) const {
    const int height = line.height();
    if (std::abs(height - line_height_) > pixels(settings_.line_height_delta)) return false;
    const int64_t fill = int64_t{count_black_in_area(page_, line)} * 100 / height / band_width_;
    if (fill <= settings_.min_fill_perc || fill >= settings_.max_fill_perc) return false;
    // Rejects a line with solid ink in a cell eight pixels wide. The setting counts sixteenths of
    // the cell: at height 24, a value of 8 allows 96 of its 192 pixels.
    for (int x = line.left; x + 7 <= line.right; x += 8) {
      const int black = count_black_in_area(page_, {x, line.top, x + 7, line.bottom});
      if (black > int64_t{height} * settings_.vert_fill_thr / 2) return false;
    }
    return has_narrow_characters(line);
  }

  // No stretch of ink between two gaps may be wider than the line is high.
  bool has_narrow_characters(const Rect& line) const {
    // A stretch is closed once this many blank columns follow its last inked one; narrower gaps
    // become part of it.
    const int min_gap = pixels(settings_.blank_gap);
    std::optional<Interval> ink;
    for (int x = line.left; x <= line.right; ++x) {
      if (count_black_in_area(page_, {x, line.top, x, line.bottom}) > 0) {
        ink = Interval{ink ? ink->first : x, x};
      } else if (ink && x - ink->last >= min_gap) {
        if (ink->length() > line.height()) return false;
        ink.reset();
      }
    }
    // A stretch still open at the band's end must be narrower than the height, while a closed one
    // may equal it.
    return !ink || ink->length() < line.height();
  }

  ImageView page_;
  int dpi_;
  const dot_matrix_settings& settings_;
  // Must be declared after `dpi_` and `settings_`, which pixels() reads during initialisation. At
  // least 1, because the band loop advances by it and the fill is divided by it.
  int band_width_ = std::max(1, pixels(settings_.step) / 8 * 8);
  int line_height_ = std::max(1, pixels(settings_.line_height));
};

}  // namespace

Status detect_dot_matrix_print(ImageView page, const dot_matrix_settings& settings, bool& found) {
  const auto has_lines = [&](ImageView image) {
    return DotMatrixSearch(image, page.x_dpi(), settings).dot_matrix_line_count() >
           settings.image_faint_thr;
  };
  found = settings.enable && has_lines(page);
  if (found || !settings.enable) return Status::kOk;
  Image sideways;
  EQPX_TRY(transpose_image(page, sideways));
  found = has_lines(sideways);
  return Status::kOk;
}

}  // namespace eqpx::binarization
