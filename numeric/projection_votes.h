// Counts the edge pixels of a corridor along parallel lines of any slope.
#pragma once

#include <span>
#include <vector>

#include "numeric/corridor.h"

namespace numeric {

// Bin b stands for the line whose offset is b + `offset`.
struct BinRange {
  int count = 0;
  int offset = 0;

  // With room for the lines between two angles (degrees) that cross `length` pixels.
  static BinRange for_angles(int count, double angle_min, double angle_max, int length);
};

// A position votes when a black (0) pixel lies within `margin` of it across the lines. It votes for
// the bin of its line and for the next, so that the bins of one edge reinforce each other.
//
// Voters come in stretches across the lines, and only the ends of a stretch are kept: a projection
// costs as much as there are stretches, however dark the image is.
class ProjectionVotes {
 public:
  // The lines run along `axis`. `edges` has one byte to a pixel.
  ProjectionVotes(const PixelRows& edges, const CorridorRows& corridor, Axis axis, int margin,
                  BinRange bins);

  // Counts the votes for one slope. False when one of them falls outside the bins.
  [[nodiscard]] bool project(double slope);

  // Of the last projection: the bins that may hold votes, the votes of any bin, and the most.
  Interval occupied() const { return occupied_; }
  int at(int bin) const { return occupied_.contains(bin) ? votes_[bin - first_bin_] : 0; }
  int most() const { return most_; }

 private:
  struct StretchEnd {
    int along = 0;
    int across = 0;
  };

  void collect_in_rows(const PixelRows& edges, const CorridorRows& corridor, int margin);
  void collect_in_columns(const PixelRows& edges, const CorridorRows& corridor, int margin);

  BinRange bins_;
  std::vector<StretchEnd> begins_;
  std::vector<StretchEnd> ends_;  // One past the last voter.
  Interval along_;                // The extent of the voters.
  Interval across_;

  std::vector<int> shifts_;  // For each position along, from `across` to an index into `votes_`.
  std::vector<int> votes_;   // From `first_bin_` on.
  int first_bin_ = 0;
  Interval occupied_;
  int most_ = 0;
};

}  // namespace numeric
