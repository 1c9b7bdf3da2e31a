// Guesses the resolution of a page of unknown size from its characters and its proportions.
#pragma once

#include "engine/pagedetect/page/char_size.h"

namespace eqpx::pagedetect {

struct PageShape {
  int width = 0;  // Pixels, once the page is rectangular.
  int height = 0;
  bool is_cheque = false;  // Then it is no sheet of paper and no card.
};

// The characters give a rough resolution, which is at least `image_dpi`. If that makes the page
// about as large as a known format of its proportions, the format decides.
int estimate_page_dpi(const PageShape& page, const CharSize& characters, int image_dpi);

}  // namespace eqpx::pagedetect
