// The rules, box edges and underlines found on a page.

#pragma once

#include "engine/core/memory.h"
#include "numeric/tetragon_types.h"

namespace eqpx {

struct graphic_line_type {
  tetragon_type corners{};  // Page pixels, inclusive; an upright box until the page is moved.
  int thickness = 0;        // Pixels.
};

struct graphic_line_list_type {
  bool done = false;
  Vector<graphic_line_type> lines;  // The horizontal ones first.
};

}  // namespace eqpx
