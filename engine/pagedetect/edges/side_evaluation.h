// Judges edge points against fitted sides, and drops those that cannot belong to the page.
// Only labels change; a point with a negative one is not in use.
#pragma once

#include "engine/imaging/geometry/side_tubes.h"
#include "engine/pagedetect/page_outline.h"
#include "engine/records/settings/page_detect_settings.h"

namespace eqpx {

// The label of a supporting point that lies beyond one of the neighbouring sides.
inline constexpr int kBeyondCornerLabel = 21;

// Gives the support label to the points within each side's tube.
void label_tube_support(const side_tube_stats_type& sides, edges_struct& edges);

// Fills the support and percentage of each side. Returns the supported share of the whole outline.
int side_support_confidence(const edges_struct& edges, side_tube_stats_type& sides);

void reject_points_beyond_sides(const side_tube_stats_type& sides, edges_struct& edges);
void reject_points_beyond_opposite_side(const tetragon_sides_type& sides, edges_struct& edges);
void reject_isolated_edge_points(int min_neighbours, int width, int height, edges_struct& edges);
void reject_streak_points_outside(double margin, const side_tube_stats_type& sides,
                                  edges_struct& edges);

struct PointCleanup {
  int width = 0;  // Of the image.
  int height = 0;
  int min_neighbours = 0;
};

// Rejects the points beyond the sides, the isolated ones and, if the settings ask for it, those on
// streaks outside the sides.
void reject_stray_points(const PointCleanup& cleanup, const page_detect_settings_type& settings,
                         const side_tube_stats_type& sides, edges_struct& edges);

// The same, and then small tabs if the settings, whose distances are pixels, ask for it. `crop` is
// the crop box so far and `angle` the page's, in degrees.
void clean_edge_points(const PointCleanup& cleanup, const page_detect_settings_type& settings,
                       const side_tube_stats_type& sides, const tetragon_type& crop, double angle,
                       edges_struct& edges);

}  // namespace eqpx
