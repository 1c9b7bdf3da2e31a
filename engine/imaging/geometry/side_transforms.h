// Carries the equations of a page's curved sides from one image frame into another.
#pragma once

#include "engine/core/geometry.h"

namespace eqpx {

// Follows a width x height image that is turned anticlockwise by 90, 180 or 270 degrees, renaming
// the sides. Any other angle leaves them alone.
tetragon_sides_type rotate_tetragon_sides(int width, int height, int angle,
                                          const tetragon_sides_type& sides);

void scale_tetragon_sides(tetragon_sides_type& sides, double factor);
void offset_tetragon_sides(tetragon_sides_type& sides, double dx, double dy);

}  // namespace eqpx
