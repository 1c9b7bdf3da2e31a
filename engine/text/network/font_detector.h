// Finds the characters of one font (code line, MRZ, MRZ filler) in a band of a page, whichever way
// up they lie.
#pragma once

#include <climits>
#include <functional>
#include <optional>
#include <span>

#include "engine/core/image.h"
#include "engine/core/memory.h"
#include "engine/text/network/char_grid.h"
#include "engine/text/network/scores.h"

namespace eqpx {

struct FontTest {
  int slot = 0;             // One of the four detectors in char_slot.
  double min_margin = 0.2;  // A match must beat garbage by more than this.
  int capacity = INT_MAX;   // Later matches are dropped.
};

struct FontVerdict {
  Ranking first;
  Ranking second;  // Unset without a second detector, or when it was not asked.
};

// Which detectors' verdicts on a box its caller can still use.
struct FontWants {
  bool first = true;
  bool second = true;
};

// What the detectors of one search made of each character picture met so far. Passes over a band
// at several thresholds meet many pictures again, which are then scored once. Serves only searches
// with the same two detectors and margins.
class FontVerdicts {
 public:
  // Calls `judge(grid)` only for a picture not seen before.
  template <class Judge>
  FontVerdict of(const CharGrid& grid, Judge judge) {
    if (const auto known = seen_.find(grid); known != seen_.end()) return known->second;
    const FontVerdict verdict = judge(grid);
    if (count_of(seen_) < kMaxPictures) seen_.emplace(grid, verdict);
    return verdict;
  }

  // The verdict on a picture met before, or none.
  const FontVerdict* find(const CharGrid& grid) const {
    const auto known = seen_.find(grid);
    return known == seen_.end() ? nullptr : &known->second;
  }

 private:
  static constexpr int kMaxPictures = 4096;  // Some 3 MB.

  Map<CharGrid, FontVerdict> seen_;
};

struct FontSearch {
  FontTest first;
  std::optional<FontTest> second;  // Costs little more than one alone.
  int min_side = 0;                // Of a character, in pixels.

  // For gray and colour bands: ink is below `threshold`, in the columns [start, end) of each row.
  int threshold = 128;
  std::span<const int> row_starts;
  std::span<const int> row_ends;
  // The ink_levels of a colour band within the row spans, which serve every threshold; made per
  // call when left out.
  ImageView levels;
  // Kept across calls; without it every picture is scored.
  FontVerdicts* verdicts = nullptr;
  // When given, asked of each character-like region: a detector whose verdict the caller would
  // drop anyway does not score it, and its matches are not listed. Unless the regions are too few
  // to fill a list, when every region is scored: the capacities count matches that are dropped.
  std::function<FontWants(const Rect&)> wants;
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
// Given row spans as in FontSearch, only the pixels within them are worked out; the rest is white.
Image ink_levels(ImageView band, std::span<const int> row_starts = {},
                 std::span<const int> row_ends = {});

// The band is 1-bit, gray or colour. A 1-bit band loses its specks, in place.
Status recognize_text_line(MutableImageView band, const FontSearch& search, FontMatches& matches);

}  // namespace eqpx
