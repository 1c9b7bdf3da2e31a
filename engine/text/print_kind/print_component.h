// A connected component of a page while machine print is being told from hand print.
#pragma once

#include "engine/core/runs.h"

namespace eqpx::printkind {

enum class PrintCode {
  kUnclassified,  // Too small to judge, or a diagonal stroke.
  kOddDensity,
  kElongated,
  kGraphic,  // A frame or a straight stroke.
  kTooLarge,
  kUnsure,
  kHand,
  kMachine,
};

constexpr bool is_print(PrintCode code) { return code >= PrintCode::kHand; }

inline constexpr int kNoComponent = -1;

struct Neighbour {
  int index = kNoComponent;
  int overlap_percent = 0;  // Across the direction in which it lies, of the smaller of the two.

  explicit operator bool() const { return index != kNoComponent; }
};

struct print_component_type {
  const region_type* region = nullptr;
  PrintCode code = PrintCode::kUnclassified;
  int complex_rows = 0;  // Rows that cross many strokes.
  bool signature = false;
  PerSide<Neighbour> nearest{};  // Of a similar size.
  PerSide<Neighbour> second{};   // The next after that, farther off or of any size.

  const Rect& box() const { return *region; }
};

using PrintComponents = Vector<print_component_type>;

}  // namespace eqpx::printkind
