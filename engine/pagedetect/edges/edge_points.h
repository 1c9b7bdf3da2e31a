// Turns the positions at which scan lines met the page into labelled edge points.
#pragma once

#include <span>

#include "engine/records/page_edges.h"
#include "engine/records/settings/page_detect_settings.h"

namespace eqpx {

// What stands for a position on a line that has none.
inline constexpr int kLineNotSearched = -1;
inline constexpr int kLineWithoutEdge = -2;

// The label of a point on a stretch that is too steep to be a side.
inline constexpr int kSteepPointLabel = 3;

struct ScanDensity {
  int step = 1;            // Pixels between scan lines; small images are scanned more densely.
  int min_neighbours = 0;  // That a point off the fitted sides needs to be kept.
};
ScanDensity choose_scan_density(bool white_background, int width, int height,
                                const page_detect_settings_type& settings);

// The rows (kHorizontal) or columns (kVertical) of one sweep.
struct ScanLines {
  Axis axis = Axis::kHorizontal;
  Interval lines;  // Those that may give points; each needs a neighbour on either hand.
  int step = 1;
  int length = 0;       // Of a line: the image's width for rows, its height for columns.
  Interval page_range;  // Along the lines. Of two positions close together, the one nearer its own
                        // end of this range is kept.
  std::span<const int> near_positions;  // Left or top, one for each line of the image.
  std::span<const int> far_positions;   // Right or bottom.
};

// Replaces the left and right, or the top and bottom, points of `edges`.
void find_page_edge_points(const ScanLines& scan, const page_detect_settings_type& settings,
                           edges_struct& edges);

}  // namespace eqpx
