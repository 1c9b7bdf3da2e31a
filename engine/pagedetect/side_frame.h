// Spans and distances in the frame of a side of the page.
#pragma once

#include "engine/core/image.h"
#include "numeric/side_frame.h"

namespace eqpx::pagedetect {

// A cap on distances that keeps their sums from overflowing, whatever the settings hold.
inline constexpr int kFarBeyondAnyImage = 1 << 24;

// What a tetragon covers of the row (kHorizontal) or the column (kVertical) `line`.
inline Interval span_on_line(Axis axis, int line, const tetragon_type& t) {
  return axis == Axis::kHorizontal ? tetragon_span_at_row(line, t) : tetragon_row_extent(line, t);
}

// The whole pixels from `from` to `to` that lie within `limits`.
constexpr int length_within(double from, double to, Interval limits) {
  const auto clip = [&](double position) {
    return std::min<double>(std::max<double>(position, limits.first), limits.last);
  };
  return truncate(clip(to) - clip(from));
}

// Settings give distances in 200ths of an inch.
constexpr int pixels_from_200ths(int distance, int dpi) {
  return static_cast<int>(
      std::clamp<int64_t>(int64_t{distance} * dpi / 200, -kFarBeyondAnyImage, kFarBeyondAnyImage));
}

}  // namespace eqpx::pagedetect
