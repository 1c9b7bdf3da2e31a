// The lines that may be one side of a document, as a search by projections leaves them.
#pragma once

#include <array>

#include "numeric/tetragon_types.h"

namespace numeric {

// A band of parallel lines that many edge pixels lie on. Positions are offsets of lines, in the
// caller's full scale; bins count in the image that was searched.
struct proj_peak_type {
  double slope = 0;
  double angle = 0;          // Of the slope, in degrees.
  double edge_position = 0;  // The band's outer border.
  double peak_position = 0;  // Its strongest line.
  double crop_distance = 0;  // Written by the choice of a crop line alone.
  int strength = 0;          // Votes; 0 means that there is no peak.
  int peak_bin = 0;
  int first_bin = 0;
  int last_bin = 0;

  bool found() const { return strength > 0; }
  linear_side_type line() const { return {slope, edge_position}; }
};

// The strongest first; the others have nearly its angle and keep clear of each other.
using LinePeaks = std::array<proj_peak_type, 4>;

struct AngleVariant {
  LinePeaks peaks{};
  int chosen_peak = 0;
};

// The best lines of all, then the best of those at lower angles, and at higher ones.
using SideCandidates = std::array<AngleVariant, 3>;

// Calls `visit` for each peak that was found, variant by variant.
template <class Candidates, class Visitor>
void for_each_peak(Candidates& side, Visitor visit) {
  for (auto& variant : side) {
    for (auto& peak : variant.peaks) {
      if (peak.found()) visit(peak);
    }
  }
}

// Clears the strength of the peaks below `percent` of the strongest, and of all the peaks of a
// variant whose first is one of them.
void drop_weak_peaks(SideCandidates& side, int percent);

}  // namespace numeric
