/*
 * Carries the boxes read on a page through one scale-then-shift mapping, and separately pulls text
 * boxes back to an image's borders. Both reach the text through change_boxes, which applies the
 * same change to a line and to the words in it, so that they stay aligned. Boxes are changed in
 * place.
 */
#include "engine/pagedetect/page/page_contents.h"

namespace eqpx::pagedetect {
namespace {

template <class Change>
void change_boxes(text_line_list_type& list, Change change) {
  for (text_line_type& line : list.lines) {
    change(line.corners);
    for (text_word_type& word : line.words) change(word.corners);
  }
}

}  // namespace

void move_page_contents(const Placement& placement, PageContents contents, tetragon_type& roi) {
  const auto placed = [&](double_point_type p) {
    // With scale 0.5 and offset_x 10, x = 100 becomes 60; adding the offset first would give 55.
    return double_point_type{p.x * placement.scale + placement.offset_x,
                             p.y * placement.scale + placement.offset_y};
  };
  const auto move = [&](tetragon_type& box) { box = map_corners(box, placed); };
  // A region that is all zero is none, and must not turn into a point.
  if (roi.bottom_right.x != 0 || roi.bottom_right.y != 0) move(roi);
  if (contents.text_lines) change_boxes(*contents.text_lines, move);
  if (!contents.barcodes) return;
  for (barcode_type& barcode : *contents.barcodes) {
    // Without valid corners, the start and end stay unmoved too.
    if (!barcode.corners_valid) continue;
    move(barcode.corners);
    barcode.start = placed(barcode.start);
    barcode.end = placed(barcode.end);
  }
}

void clamp_text_line_list(int width, int height, text_line_list_type& list) {
  // The last pixel's index: 99 for a width of 100.
  const double right = width - 1;
  const double bottom = height - 1;
  change_boxes(list, [&](tetragon_type& t) {
    t = {{std::max(t.top_left.x, 0.0), std::max(t.top_left.y, 0.0)},
         {std::min(t.top_right.x, right), std::max(t.top_right.y, 0.0)},
         {std::max(t.bottom_left.x, 0.0), std::min(t.bottom_left.y, bottom)},
         {std::min(t.bottom_right.x, right), std::min(t.bottom_right.y, bottom)}};
  });
}

}  // namespace eqpx::pagedetect
