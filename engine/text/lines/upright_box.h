// The pixel box of a line or a character, whose corners are kept as a tetragon.
#pragma once

#include "engine/core/geometry.h"

namespace eqpx {

constexpr Rect upright_box(const tetragon_type& t) {
  return {truncate(t.top_left.x), truncate(t.top_left.y), truncate(t.bottom_right.x),
          truncate(t.bottom_right.y)};
}

}  // namespace eqpx
