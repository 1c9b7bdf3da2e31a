// Groups the marked pixels of a byte image into components, jumping gaps up to a given reach.
#pragma once

#include <climits>
#include <cstdint>
#include <span>

#include "engine/core/image.h"
#include "engine/imaging/measure/shape.h"

namespace eqpx {

inline constexpr uint8_t kMarkToTrace = 254;
inline constexpr uint8_t kMarkTraced = 255;  // What tracing leaves in its place.

// With reaches of 1 these are 4- and 8-connectivity.
enum class TraceShape { kCross, kRectangle };

struct TraceSettings {
  TraceShape shape = TraceShape::kRectangle;
  int column_reach = 1;  // Both 1 to 99.
  int row_reach = 1;
  // A component is kept if it has the pixels, and the width or the height.
  int min_width = 0;
  int min_height = 0;
  int min_pixels = 0;
  bool measure_axis = false;
  int first_label = 0;
  int limit = INT_MAX;
};

struct TracedComponent : Rect {
  int label = 0;
  int pixel_count = 0;
  Point seed;                     // The leftmost pixel of the top row.
  PrincipalAxis axis{-9999, -1};  // So unless measured.
  double value_sum = 0;

  const Rect& box() const { return *this; }
};

// The kept components, in the order of their seeds. Stops once the next label exceeds the limit.
// kImageParam for a bad reach.
Status trace_line_runs(MutableImageView marks, const TraceSettings& settings,
                       Vector<TracedComponent>& components);

// Always traces by rectangles, and sums `values` (one for each pixel, row by row) over each
// component. Stops once it has more components than the limit. kImageProcessing for a bad reach.
Status color_detect_clusters(MutableImageView marks, std::span<const double> values,
                             const TraceSettings& settings, Vector<TracedComponent>& components);

}  // namespace eqpx
