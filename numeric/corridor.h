// The pixels that a search for one side of a document looks at: rows of bytes, and the columns of
// each row that lie in the side's corridor.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "numeric/tetragon.h"

namespace numeric {

// Borrowed pixels of `channels` bytes each.
struct PixelRows {
  std::span<const uint8_t* const> rows;
  int width = 0;
  int channels = 1;

  int height() const { return static_cast<int>(rows.size()); }
};

// Row y holds the columns [starts[y], stops[y]), which may be none.
struct CorridorRows {
  std::vector<int> starts;
  std::vector<int> stops;

  CorridorRows() = default;

  // What `bounds` enclose of a width x height image, once both are scaled by `scale`.
  CorridorRows(int width, int height, double scale, const linear_tetragon_sides_type& bounds)
      : starts(std::max(truncate(height * scale), 0)), stops(starts.size()) {
    determine_starts_stops_for_corridor(width, height, scale, bounds, starts, stops);
  }

  // The columns of row `y` in an image of that width; none for a row that is not listed.
  Interval columns(int y, int width) const {
    if (y < 0 || y >= std::ssize(starts)) return {};
    return {std::max(starts[y], 0), std::min(stops[y], width) - 1};
  }
};

}  // namespace numeric
