// The corner at which two curved page sides meet, and the scaling mode that governs it.
#pragma once

#include "engine/core/geometry.h"
#include "engine/core/status.h"

namespace eqpx {

// Process-wide: set while the current operations string holds "_ScalingMode_2.4".
bool legacy_scaling_mode();
void set_legacy_scaling_mode(bool on);

// Intersects a left or right side with a top or bottom side (their `c`, not `c_crop`) in an image
// of the given size. `guess` chooses between roots and starts the iteration. On kNoIntersection
// `corner` may still have been written.
Status intersect_sides(int width, int height, const tetragon_side_type& vertical,
                       const tetragon_side_type& horizontal, double_point_type guess,
                       double_point_type& corner);

}  // namespace eqpx
