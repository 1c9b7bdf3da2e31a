// Turns the ink of a line into character boxes, from left to right.
#pragma once

#include "engine/core/runs.h"
#include "engine/text/recognition/chars/char_box.h"
#include "engine/text/recognition/chars/ink_canvas.h"

namespace eqpx::textread {

// The connected regions of the line's own colour that start inside its corners.
Status find_line_regions(const text_line_type& line, ImageView page, region_list_type& regions);

struct CharHeights {
  int median = 0;
  int tall = 0;  // Four fifths of the characters are no higher.
};

// `boxes` is not empty. `typical_height` is 0 if unknown.
CharHeights measure_char_box_statistics(const CharBoxes& boxes, int typical_height);

struct Segmentation {
  CharBoxes boxes;
  CharHeights heights;
};

// Regions above one another make one box, and a box too wide for a character is cut. Measures the
// line's stroke width if it has none. `canvas` is that of `regions`.
Segmentation segment_line(text_line_type& line, const region_list_type& regions, InkCanvas& canvas);

// The column near the middle of `box` at which it is best cut in two; the last of the left part.
int middle_cut(const InkCanvas& canvas, const Rect& box);

// `record` narrowed to these columns and to the rows that have ink in them.
char_candidate_type slice_of(const char_candidate_type& record, const InkCanvas& canvas,
                             Interval columns);

}  // namespace eqpx::textread
