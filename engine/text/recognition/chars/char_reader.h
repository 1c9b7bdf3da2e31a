// Reads one box: dashes and bars by their geometry, anything else with the line's network, and with
// a second opinion from the glyph templates and the specialist networks where it is often wrong.
#pragma once

#include <utility>

#include "engine/core/memory.h"
#include "engine/text/network/char_grid.h"
#include "engine/text/recognition/chars/char_candidate.h"
#include "engine/text/recognition/chars/ink_canvas.h"

namespace eqpx::textread {

// What is known of the line that a box stands in. Lengths are pixels.
struct ReaderOptions {
  int slot = char_slot::kGeneric;
  int line_height = 0;
  int typical_height = 0;  // 0 if unknown.
  int stroke_width = 1;
  bool thin_bold_strokes = false;
  bool match_glyphs = true;
  CharSet admitted_marks{};  // With the generic Latin network; empty if none is looked for.
};

// What the networks said of the grids already read on a line, by slot. The same ink sampled the
// same way, as when a glyph comes again, is answered from here rather than run again.
class CharScoreCache {
 public:
  Scores scores_of(const CharGrid& grid, int slot);

 private:
  Map<std::pair<int, CharGrid>, Scores> known_;
};

// The outputs of a slot's network, followed for the generic Latin one by those of its symbols.
Alphabet line_alphabet(int slot);

// Fills in the record's reading, scores, mark and slant. Thinning a bold character changes the
// canvas and shrinks the box.
void reclassify_char_box(char_candidate_type& record, InkCanvas& canvas,
                         const Repertoire& repertoire, const ReaderOptions& options,
                         CharScoreCache& cache);

// Sets the stroke width and the empty rows. A box too low to be anything but a low mark loses its
// confidence instead.
void measure_char_components(char_candidate_type& record, const InkCanvas& canvas);

}  // namespace eqpx::textread
