/*
 * Gathers the ink left over beside each kept thin line and adds to the mask the pieces that look
 * like its dashes. The pieces are found first, because both filling in between the line's ends and
 * extending past them work from that list. The mask is shared, so ink claimed for one line is no
 * longer a piece for the next. Vertical lines are seen as horizontal ones on the transposed page.
 */
#include "engine/text/graphic_lines/broken_lines.h"

#include <tuple>

#include "engine/imaging/bitonal/regions.h"

namespace eqpx::graphiclines {
namespace {

constexpr int kMinPiecePixels = 3;

// Completes one line. For a vertical one shorter pieces count, and only their ink is taken.
class Completion {
 public:
  Completion(const RuledLines& lines, const Rect& line, const ImageFormat& format, LineMask mask)
      : page_(lines.page),
        vertical_(lines.direction == Axis::kVertical),
        line_(line),
        rows_(line.widened(0, format.y_dpi / 100).clipped_to(page_.bounds()).rows()),
        dpi_(format.x_dpi),
        mask_(mask) {}

  // The pieces are what ink is left in a narrow band along the line, across the whole page.
  Status find_pieces(int max_components) {
    // A copy, so that ink already in the mask can be whitened without touching the page; otherwise
    // the line itself would come back as a piece.
    Image band = image_create_copy(page_.band(rows_.first, rows_.last));
    const int width = band.width();
    for (int y = 0; y < band.height(); ++y) {
      uint8_t* row = band.row(y);
      for (int x = 0; (x = find_pixel(row, x, width, false)) < width; ++x) {
        if (mask_.has(x, rows_.first + y)) set_white(row, x);
      }
    }
    run_list_type runs;
    EQPX_TRY(bitonal_find_regions(band, runs));
    const int limit = std::min(vertical_ ? INT_MAX : max_components, width * band.height() / 4);
    for (const region_type& region : build_region_list(runs, Connectivity::kEight, limit)) {
      if (region.pixel_count >= kMinPiecePixels && (vertical_ || region.width() > 2)) {
        pieces_.push_back(region.moved(0, rows_.first));
      }
    }
    return Status::kOk;
  }

  void fill_in() const {
    for (const Rect& piece : pieces_) {
      if (piece.left >= line_.left && piece.right <= line_.right && is_dash(piece)) paint(piece);
    }
  }

  // Follows dashes away from the left or right end, up to a wide gap or a stroke across the band.
  void extend(Side end) const {
    const int outward = -inward(end);
    const Side inner_end = opposite(end);
    Vector<Rect> beyond = pieces_;
    // Only pieces that start at or beyond the line's end stay. The factor `outward` lets one
    // comparison serve both ends.
    std::erase_if(beyond, [&](const Rect& piece) {
      return outward * (at(piece, inner_end) - at(line_, end)) < 0;
    });
    const Side sorted_end = vertical_ ? inner_end : Side::kRight;
    std::ranges::sort(beyond, {}, [&](const Rect& piece) {
      return std::tuple(outward * at(piece, sorted_end), -piece.bottom, -piece.left);
    });

    // At 300 dpi both rules give 15 pixels. From an end at column 500 a dash starting at 512 is
    // taken; if it ends at 530, one starting at 550 is 20 away and stops the walk.
    const int max_gap = vertical_ && is_near(end) ? 4500 / std::max(1, dpi_) : dpi_ / 20;
    int reached = outward * at(line_, end);
    for (const Rect& piece : beyond) {
      if (piece.rows() == rows_ || outward * at(piece, inner_end) - reached > max_gap) break;
      // A piece that is no dash is passed over without moving `reached`, so it does not help to
      // bridge a gap.
      if (!is_dash(piece)) continue;
      paint(piece);
      reached = std::max(reached, outward * at(piece, end));
    }
  }

 private:
  // Ink on the band's first or last row may go on outside it, as a letter would, so it is not
  // taken for a dash.
  bool is_dash(const Rect& piece) const {
    return piece.top != rows_.first && piece.bottom != rows_.last &&
           piece.width() >= piece.height();
  }

  void paint(const Rect& piece) const {
    if (!vertical_) return mask_.fill(piece);
    for (int y = piece.top; y <= piece.bottom; ++y) {
      for (int x = piece.left; x <= piece.right; ++x) {
        if (is_black(page_.row(y), x)) mask_.set(x, y);
      }
    }
  }

  // The constructor computes rows_ from page_, and members are initialised in this order, so page_
  // must stay ahead.
  ImageView page_;
  bool vertical_;
  Rect line_;
  Interval rows_;  // Of the band.
  int dpi_;
  LineMask mask_;
  Vector<Rect> pieces_;
};

bool ends_on_one_of(const Candidates& crossing, const Rect& line, Side end) {
  // The line's whole height at its last column must lie in the other line's box, which is
  // transposed into this direction first.
  const Rect tip{at(line, end), line.top, at(line, end), line.bottom};
  return std::ranges::any_of(crossing, [&](const graphic_line_candidate_type& other) {
    return other.box.transposed().contains(tip);
  });
}

}  // namespace

Status complete_broken_lines(const RuledLines& lines, const Candidates& crossing,
                             const ImageFormat& format, const find_lines_settings_type& settings,
                             LineMask mask) {
  // The setting is meant for 300 dpi: 4 becomes 2 at 150 dpi.
  const int64_t max_thickness = int64_t{settings.max_broken_line_thickness} * format.x_dpi / 300;
  for (const graphic_line_candidate_type& line : lines.candidates) {
    if (!line.keep || line.thickness > max_thickness) continue;
    Completion completion(lines, line.box, format, mask);
    EQPX_TRY(completion.find_pieces(settings.max_components));
    completion.fill_in();
    for (Side end : {Side::kLeft, Side::kRight}) {
      if (!ends_on_one_of(crossing, line.box, end)) completion.extend(end);
    }
  }
  return Status::kOk;
}

}  // namespace eqpx::graphiclines
