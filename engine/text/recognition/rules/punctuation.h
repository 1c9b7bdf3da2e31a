// Small marks and spaces. Marks differ little in shape, so their size and place on the line decide.
#pragma once

#include "engine/text/recognition/chars/char_box.h"
#include "engine/text/recognition/chars/ink_canvas.h"

namespace eqpx::textread {

// Joins two apostrophes, or two raised commas or full stops, into a double quote if that can be
// read. For Chars, and for CharBoxes, where the joined box has no trials.
template <class Records>
void merge_quote_pairs(Records& records, const Repertoire& repertoire);

// Makes each box that is too low for a letter one of * _ - , ' . or removes it, as it does any box
// far from the line. `canvas` shows the whole line.
void classify_small_marks(Chars& chars, const CharSet& admitted, const baseline_fit_type& fit,
                          const InkCanvas& canvas);

// A gap of more than `gap_percent` of `height` gets a space. The percentage is kept within 20 to
// 90; 0 means 31.
void insert_spaces_by_gap(Chars& chars, int height, int gap_percent);

// Trims marks from the ends of the line, and removes what scored nothing or is out of place.
void clean_recognized_line(Chars& chars, const Repertoire& repertoire,
                           const baseline_fit_type& fit);

// Removes a sliver at the image's left edge, unless it has the height of a character and lies in
// the rows `band`.
void drop_left_edge_noise(Chars& chars, Interval band, int expected_height);

}  // namespace eqpx::textread
