// Finds the characters of one font (code line, MRZ, MRZ filler) in a band of a page, whichever way
// up they lie.
#pragma once

#include <climits>
#include <optional>
#include <span>

#include "engine/core/image.h"

namespace eqpx {

struct FontTest {
  int slot = 0;             // One of the four detectors in char_slot.
  double min_margin = 0.2;  // A match must beat garbage by more than this.
  int capacity = INT_MAX;   // Later matches are dropped.
};

struct FontSearch {
  FontTest first;
  std::optional<FontTest> second;  // Costs little more than one alone.
  int min_side = 0;                // Of a character, in pixels.

  // For gray and colour bands: ink is below `threshold`, in the columns [start, end) of each row.
  int threshold = 128;
  std::span<const int> row_starts;
  std::span<const int> row_ends;
  // The band's ink_levels, which serve every threshold; made per call when left out.
  ImageView levels;
};

struct FontMatch {
  Rect box;
  double margin = 0;
};

// In the order of build_region_list.
struct FontMatches {
  Vector<FontMatch> first;
  Vector<FontMatch> second;
};

// The 8-bit plane of a gray or colour band in which ink is what lies below the threshold, just as
// in the band itself: a gray band's values, or (b0 + 4 b1 + b2) / 6 of the bytes of a colour pixel.
Image ink_levels(ImageView band);

// The band is 1-bit, gray or colour. A 1-bit band loses its specks, in place.
Status recognize_text_line(MutableImageView band, const FontSearch& search, FontMatches& matches);

}  // namespace eqpx
