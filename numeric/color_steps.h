// Measures how much the colour steps across one side of a document, inside the side's corridor.
#pragma once

#include <algorithm>
#include <span>

#include "numeric/corridor.h"

namespace numeric {

// The least and the greatest of some steps; inverted while there is none.
struct StepRange {
  double min = 999999.9;
  double max = 0;

  void include(double step) { min = std::min(min, step), max = std::max(max, step); }

  // Whether the steps differ enough to tell an edge from noise.
  bool has_contrast() const { return max - min > 1; }

  // From 0 for the greatest step to 255 for the least, or for a smaller one. Needs contrast.
  int level_of(double step) const {
    return static_cast<int>(std::min((1 - (step - min) / (max - min)) * 255, 255.0));
  }
};

// Writes the Luv distance between each blue-green-red pixel and its neighbour beyond `side` into
// the row-major `steps`. The image's first and last row and each corridor row's first and last
// column are left alone.
StepRange measure_color_steps(const PixelRows& image, const CorridorRows& corridor, Side side,
                              std::span<double> steps);

}  // namespace numeric
