/*
 * Finds the ink that belongs to a line and divides it into character boxes. find_line_regions
 * collects connected regions from the page; segment_line then makes sure of a stroke width and
 * runs a Segmenter, which groups regions by column overlap, measures heights, takes stacked pieces
 * apart, drops specks and cuts wide boxes. Those later steps take their limits from the heights,
 * so the measuring has to come before them. The canvas is shared with the caller and may be left
 * showing a single box's components.
 */
#include "engine/text/recognition/line/segmentation.h"

#include <tuple>

#include "engine/imaging/bitonal/regions.h"
#include "engine/text/lines/upright_box.h"

namespace eqpx::textread {
namespace {

// One below kMaxLineChars, the limit for separating and cutting, so grouping alone cannot reach
// that limit.
constexpr int kMaxSegmentedChars = kMaxLineChars - 1;
constexpr double kJoiningOverlap = 0.33;  // Of the narrower one's width.
constexpr double kMostCutStrokes = 1.65;  // The ink that a cut may cross, in stroke widths.

class Segmenter {
 public:
  Segmenter(const text_line_type& line, const region_list_type& regions, InkCanvas& canvas)
      : line_(line), regions_(regions), canvas_(canvas) {}

  Segmentation run() && {
    group_components();
    if (boxes_.empty()) return {};
    heights_ = measure_char_box_statistics(boxes_, line_.expected_char_height);
    // The count is read afresh, so boxes inserted on the way are examined too.
    for (int index = 0; index < count_of(boxes_); ++index) separate_stacked_pieces(index);
    std::erase_if(boxes_, [least = heights_.tall / 15](const CharBox& box) {
      return box.whole.height() < least || box.whole.width() < least;
    });
    // After a cut the left part is tried again; the right part comes next in the list.
    for (int index = 0; index < count_of(boxes_); ++index) {
      while (cut_if_wide(index)) continue;
    }
    return {std::move(boxes_), heights_};
  }

 private:
  // With a stroke width of 8 the smaller side must be at least 2, which keeps specks out.
  bool belongs_to_line(const Rect& region) const {
    constexpr int kSlackX = 2;
    constexpr int kSlackY = 20;
    const tetragon_type& corners = line_.corners;
    return region.left >= corners.top_left.x - kSlackX &&
           region.right <= corners.bottom_right.x + kSlackX &&
           region.top >= corners.top_left.y - kSlackY &&
           region.bottom <= corners.bottom_right.y + kSlackY &&
           std::min(region.width(), region.height()) >= line_.stroke_width / 4;
  }

  CharBox box_of(int component) const {
    CharBox box;
    box.whole.box() = regions_[component];
    box.components = {component};
    return box;
  }

  bool join_if_overlapping(CharBox& box, int component) const {
    const Rect& region = regions_[component];
    // Columns 10 to 29 and 25 to 34 share 5 of the narrower one's 10, a ratio of 0.5, and join.
    // With 28 to 37 the ratio is 0.2, and the box is left unchanged.
    if (interval_overlap_ratio(box.whole.columns(), region.columns()) < kJoiningOverlap)
      return false;
    box.whole.box() = box.whole.united_with(region);
    box.components.push_back(component);
    return true;
  }

  void group_components() {
    Vector<int> order;
    for (int i = 0; i < count_of(regions_); ++i) {
      if (belongs_to_line(regions_[i])) order.push_back(i);
    }
    std::ranges::sort(order, {},
                      [&](int i) { return std::tuple(regions_[i].left, regions_[i].top, i); });
    Vector<uint8_t> used(order.size());
    for (size_t first = 0; first < order.size() && count_of(boxes_) < kMaxSegmentedChars; ++first) {
      if (used[first]) continue;
      CharBox& box = boxes_.emplace_back(box_of(order[first]));
      // A join can widen the box and so bring in regions passed over before; the search repeats
      // until nothing joins. Sorting by left edge lets the inner loop stop at the first region
      // beyond the box.
      for (bool grew = true; grew;) {
        grew = false;
        for (size_t i = first + 1; i < order.size() && regions_[order[i]].left <= box.whole.right;
             ++i) {
          if (!used[i] && join_if_overlapping(box, order[i])) used[i] = grew = true;
        }
      }
    }
  }

  // The longest stretch of rows that none of the components covers.
  int vertical_gap(Vector<int> components) const {
    std::ranges::sort(components, {}, [&](int i) { return regions_[i].top; });
    int gap = 0;
    int bottom = regions_[components.front()].bottom;
    for (int component : components) {
      // Edges are inclusive: a bottom at 20 and a top at 24 leave 3 empty rows. Overlapping
      // regions give a negative number, which has no effect.
      gap = std::max(gap, regions_[component].top - bottom - 1);
      bottom = std::max(bottom, regions_[component].bottom);
    }
    return gap;
  }

  // Drops what is small and far above or below the main piece, such as a bit of the next line.
  void separate_stacked_pieces(int index) {
    const int most_gap = heights_.tall / 6;
    Vector<int> pieces = boxes_[index].components;
    if (pieces.size() < 2 || vertical_gap(pieces) <= most_gap) return;
    const Rect main =
        regions_[std::ranges::max(pieces, {}, [&](int i) { return regions_[i].height(); })];
    if (pieces.size() == 2) {
      // The bool serves as an index: when it is true, piece 1 is the other one and piece 0 the
      // main. The other is dropped if it is at most half as high.
      const bool first_is_main = regions_[pieces[0]].box() == main;
      if (2 * regions_[pieces[first_is_main]].height() > main.height()) return;
      boxes_[index] = box_of(pieces[!first_is_main]);
      return;
    }
    std::erase_if(pieces, [&](int i) {
      const Rect& piece = regions_[i];
      return 2 * piece.height() < main.height() &&
             std::max(main.top - piece.bottom, piece.top - main.bottom) > most_gap;
    });
    // The main piece is not erased, so there is a group to take. Without the dropped pieces the
    // rest may no longer hang together, and then forms several boxes.
    boxes_[index] = take_group(pieces);
    while (!pieces.empty() && count_of(boxes_) < kMaxLineChars) {
      boxes_.insert(boxes_.begin() + ++index, take_group(pieces));
    }
  }

  // Removes the first of the pieces, and those that overlap it in turn.
  CharBox take_group(Vector<int>& pieces) const {
    CharBox box = box_of(pieces.front());
    Vector<int> rest;
    for (int piece : std::span(pieces).subspan(1)) {
      if (!join_if_overlapping(box, piece)) rest.push_back(piece);
    }
    pieces = std::move(rest);
    return box;
  }

  bool cut_if_wide(int index) {
    constexpr int kLeastWidth = 6;
    CharBox& box = boxes_[index];
    if (box.whole.width() < std::max(kLeastWidth, 2 * heights_.tall)) return false;
    if (count_of(boxes_) >= kMaxLineChars) return false;
    // Hides the neighbours, whose ink would otherwise count against the cut.
    canvas_.show(box.components);
    const int cut = middle_cut(canvas_, box.whole);
    // With strokes 6 wide the limit is 9.9, so 10 pixels of ink in the column prevent the cut.
    if (canvas_.ink_in_column(box.whole, cut) > kMostCutStrokes * std::max(line_.stroke_width, 1)) {
      return false;
    }
    // The right part is made before box.whole shrinks, as both are sliced from the full box. Both
    // keep the same component list. The insertion can move the boxes in memory, so the reference
    // must not be used after it.
    CharBox second{slice_of(box.whole, canvas_, {cut + 1, box.whole.right}), box.components};
    box.whole = slice_of(box.whole, canvas_, {box.whole.left, cut});
    boxes_.insert(boxes_.begin() + index + 1, std::move(second));
    return true;
  }

  const text_line_type& line_;
  const region_list_type& regions_;
  InkCanvas& canvas_;
  CharBoxes boxes_;
  CharHeights heights_;
};

}  // namespace

Status find_line_regions(const text_line_type& line, ImageView page, region_list_type& regions) {
  run_list_type runs;
  EQPX_TRY(bitonal_find_regions_in_rect(page, upright_box(line.corners), runs,
                                        line.inverted ? RunColor::kWhite : RunColor::kBlack));
  regions = build_region_list(runs);
  return Status::kOk;
}

CharHeights measure_char_box_statistics(const CharBoxes& boxes, int typical_height) {
  // A typical height of 30 asks for a rise of 10, which keeps low marks out. Boxes of one
  // component are preferred, then others count too, and as a last resort the first box gives the
  // height.
  const int least_rise = typical_height < 24 ? 7 : typical_height / 3;
  Vector<int> heights;
  for (const bool unbroken_only : {true, false}) {
    for (const CharBox& box : boxes) {
      if (unbroken_only && box.components.size() != 1) continue;
      if (box.whole.rise() >= least_rise) heights.push_back(box.whole.height());
    }
    if (!heights.empty()) break;
  }
  if (heights.empty()) heights.push_back(boxes.front().whole.height());
  std::ranges::sort(heights);
  // Of ten sorted heights these are the sixth and the ninth.
  return {heights[heights.size() / 2], heights[8 * heights.size() / 10]};
}

Segmentation segment_line(text_line_type& line, const region_list_type& regions,
                          InkCanvas& canvas) {
  // Has to happen before the Segmenter runs, since its speck and cut limits use the width. With a
  // char_height of 36 the measured width is capped at 6.
  if (line.stroke_width < 1) {
    canvas.show_all();
    line.stroke_width =
        std::min(canvas.stroke_width(upright_box(line.corners)), line.char_height / 6);
  }
  return Segmenter(line, regions, canvas).run();
}

int middle_cut(const InkCanvas& canvas, const Rect& box) {
  // A box that starts at column 100 and is 60 wide passes 130 as the middle and 10 as the range.
  return canvas.lightest_column(box, box.left + box.width() / 2, box.width() / 6);
}

char_candidate_type slice_of(const char_candidate_type& record, const InkCanvas& canvas,
                             Interval columns) {
  char_candidate_type slice = record;
  slice.box() = canvas.trim_rows({columns.first, record.top, columns.last, record.bottom});
  return slice;
}

}  // namespace eqpx::textread
