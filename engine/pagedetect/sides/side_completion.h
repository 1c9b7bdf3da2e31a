// Makes up the sides of a page that the search could not see.
#pragma once

#include "engine/pagedetect/page_outline.h"

namespace eqpx::pagedetect {

// A page's sides twice over: as straight lines, and with the parabolas that fit better.
struct SideSets {
  tetragon_sides_type straight{};
  tetragon_sides_type curved{};

  void set(Side side, const tetragon_side_type& line) {
    at(straight, side) = at(curved, side) = line;
  }
};

struct CompletionRules {
  PerSide<double> border;  // Of the searched region.
  int margin = 0;          // Made-up sides stay this many pixels inside it.

  // The share of the known sides' angle that the made-up sides do not follow.
  double lone_damping = 1;
  double adjacent_damping = 0.5;
  double opposite_damping = 0;
};

// Gives each side that is not `known` a straight line as far out as the region allows, and adds
// the points that bound the page there to the extra edges. False, with the extra edges as they
// were, when no side is known or a known side leaves the region on the wrong side.
bool complete_sides(const PerSide<bool>& known, const CompletionRules& rules, SideSets& sides,
                    edges_struct& edges);

}  // namespace eqpx::pagedetect
