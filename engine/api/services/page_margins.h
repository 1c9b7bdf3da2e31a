// Grows or shrinks the outline of a document by margins measured on the document itself.
#pragma once

#include "engine/core/geometry.h"
#include "engine/core/status.h"

namespace eqpx {

// The size and the margins share a unit; positive margins grow the outline. kImageParam if they
// leave nothing of it, or if its sides do not meet in four corners.
Status offset_tetragon_by_margins(const tetragon_type& outline, double width, double height,
                                  const PerSide<double>& margins, tetragon_type& result);

}  // namespace eqpx
