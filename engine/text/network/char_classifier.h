// Reads the character in a box of a 1-bit or 8-bit image. Nothing here allocates or fails.
//
// classify_char_with_net asks one character network; classify_char_box asks several at once, of any
// registry. To keep a grid, or to ask about it twice, call sample_char_grid and run_char_network.
#pragma once

#include "engine/text/network/network_registry.h"
#include "engine/text/network/sampling_modes.h"

namespace eqpx {

struct CharReading {
  char best = 0;
  char second = 0;    // `best` when the network has one output.
  char third = 0;     // `second` when it has fewer than three.
  double margin = 0;  // Best score minus second; a lone output's score.
  Scores scores;      // In the order of kCharAlphabets[slot].
};

CharReading classify_char_with_net(int slot, ImageView image, Rect box, const Sampling& sampling);

// The same for a grid that is already sampled.
CharReading classify_char_grid(int slot, const CharGrid& grid, const Averaging& averaging);

// Returns the grid that was scored.
CharGrid classify_char_box(NetworkRegistry registry, const NetworkQuery& query, ImageView image,
                           Rect box, SlotScores& scores, const GridOptions& options = {});

}  // namespace eqpx
