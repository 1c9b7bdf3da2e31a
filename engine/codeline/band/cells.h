// Character cells of a fixed-pitch line in an upright 1-bit band: chains of cells made from
// components, cells placed where the pitch expects a character, and the reading of a cell.
//
// A `tenth` is a tenth of the local pitch, the unit in which cells are laid out.
#pragma once

#include <initializer_list>

#include "engine/codeline/band/segmentation.h"
#include "engine/text/network/scores.h"

namespace eqpx::codeline {

struct Cell {
  Rect box;
  int position = 0;  // The column that keeps the pitch: the font's middle or its right edge.
  // To the neighbours in the chain, in pitches and in pixels; 0 where there is none.
  int prev_steps = 0;
  int next_steps = 0;
  int prev_dist = 0;
  int next_dist = 0;
  bool blank = false;
};

using Chain = Vector<Cell>;

struct Component {
  Rect box;
  int position = 0;
  bool sure = false;  // The network is sure of it, so it may stand a little off the pitch.
};

enum class PitchAnchor { kCentre, kRightEdge };

// The components that keep to both rows.
Vector<Component> components_on_rows(ImageView band, int slot, const BandComponents& found,
                                     PitchAnchor anchor, double pitch);

// The whole pitches in a distance, by the expected pitch.
int pitches_in(int distance, double pitch);

struct ChainModel {
  BandLine pitch;  // In pixels, over the position.
  int max_steps = 0;
  int max_cells = 0;  // Of one chain.
  // How far a cell may reach from its position, in tenths.
  double left_reach = 0;
  double right_reach = 0;
  // Cells that are shorter than both neighbours by more than this share take their height.
  double completion_ratio = 0;
};

// Links components that are whole pitches apart. A lone one belongs to no chain.
Vector<Chain> link_chains(std::span<const Component> components, const TextRows& rows,
                          const ChainModel& model);

// A cell between the rows, a little higher where its `neighbours` stick out of them.
Cell place_cell(const TextRows& rows, int position, Interval columns, double tenth,
                std::initializer_list<Cell> neighbours);

// Puts `cells` into the link after `index`, all single steps of `distance`.
void split_link(Chain& chain, int index, std::initializer_list<Cell> cells, int distance);

struct CellReading {
  char best_char = ' ';  // A space for a blank cell.
  char second_char = ' ';
  double best_score = 1;
  double second_score = 0;
  Scores scores;  // In the network's order; none unless it was asked.

  double margin() const { return best_score - second_score; }
};

// With a network that knows the dash, a flat wide cell is one.
CellReading read_cell(ImageView band, int slot, const Cell& cell, double char_height);

}  // namespace eqpx::codeline
