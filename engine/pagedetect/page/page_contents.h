// Keeps the barcodes and text lines of a page in place when its image is scaled and shifted.
#pragma once

#include "engine/pagedetect/page_outline.h"

namespace eqpx::pagedetect {

// The scale comes first.
struct Placement {
  double scale = 1;
  double offset_x = 0;
  double offset_y = 0;
};

// Moves barcodes, text lines with their words, and the region of a snippet.
void move_page_contents(const Placement& placement, PageContents contents, tetragon_type& roi);

// Pulls each corner of the lines and words back from the two borders that it faces.
void clamp_text_line_list(int width, int height, text_line_list_type& list);

}  // namespace eqpx::pagedetect
