// Scores one grid with any set of a registry's classifiers, which share one feature stage.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/records/network_slots.h"
#include "engine/text/network/char_network.h"

namespace eqpx {

// Networks by slot. Slot 0 holds the feature network.
using NetworkRegistry = std::span<const char_network_type>;

using SlotScores = std::array<Scores, char_slot::kCount>;

// How several looks at one grid are averaged.
struct Averaging {
  enum Mode {
    kSingle = 0,
    kShifted = 1,  // The grid, then the grid moved by a cell in up to eight directions.
    kRotated = 2,  // The grid, then the grid turned by successive quarter turns.
  };

  Mode mode = kShifted;
  int passes = 1;
  bool rotate_outputs = false;  // With kRotated: the first four outputs are directions.
};

constexpr uint32_t slot_bit(int slot) { return uint32_t{1} << ((slot - 1) & 31); }

// What a caller asks of a slot's scores when it only wants to know whether `label` ends more than
// `margin` above every other output. Once the looks still to come cannot lift it that far, the slot
// takes no more of them: its scores then hold the looks taken, averaged over all passes, and
// `label` leads them by no more than `margin` either.
struct Lead {
  int label = -1;  // None: every look is taken.
  double margin = 0;
};

struct NetworkQuery {
  uint32_t slot_mask = 0;  // The slot_bit of each classifier to ask.
  Averaging averaging;
  bool enabled_only = false;
  int first_slot = 1;  // Slots outside this range, or the registry, are not asked.
  int slot_count = char_slot::kCount - 1;
  std::array<Lead, char_slot::kCount> leads{};
};

// Replaces the scores of the slots asked. Other slots of the range are zeroed with kShifted, and
// otherwise keep what they held.
void run_char_network(const CharGrid& grid, NetworkRegistry registry, const NetworkQuery& query,
                      SlotScores& scores);

// The same for one slot.
Scores run_char_network(const CharGrid& grid, NetworkRegistry registry, int slot,
                        const Averaging& averaging = {});

}  // namespace eqpx
