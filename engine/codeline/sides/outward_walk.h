// Moves the sides of a cheque outward for as long as its paper goes on beyond them. The innermost
// strong line of a side is often a printed border rather than the edge.
#pragma once

#include <span>

#include "engine/codeline/sides/side_lines.h"

namespace eqpx::sidesearch {

struct SideChoice {
  Line line{};
  bool confirmed = false;  // Beyond the line lies something else than paper.
};

// Starts from the line of `side` in `outline`, the innermost of its `candidates`. The top and the
// bottom move by one candidate at most.
Status determine_side_line(ImageView image, Side side, std::span<const Line> candidates,
                           Outline outline, SideChoice& choice);

// The masks of the top and bottom sides, reduced by `reduction`.
struct EdgeMasks {
  ImageView top;
  ImageView bottom;
  int reduction = 1;
};

// For a left or right side that was not confirmed: if the paper and its top and bottom edges go on
// beyond the side's line in `outline`, `line` is put where they leave the image.
Status estimate_side_line(ImageView image, Side side, const Outline& outline,
                          const EdgeMasks& masks, Line& line);

}  // namespace eqpx::sidesearch
