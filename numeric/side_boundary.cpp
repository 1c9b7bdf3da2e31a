/*
 * Projects edge pixels along a fan of slopes and reports the strongest lines, with the band of
 * bins around each. A first pass over all slopes picks the best peak; slopes near it are then
 * projected again to collect rivals, of which the strongest that stay clear of earlier peaks are
 * kept. The candidate search does this on the image, paints the found bands white in a copy, and
 * searches that copy at lower and at higher angles. Bins and bounds are in the scale of the
 * searched image; reported positions are scaled up.
 */
#include "numeric/side_boundary.h"

#include <cmath>

#include "numeric/side_frame.h"

namespace numeric {
namespace {

constexpr double kSteepestDegrees = 90;
constexpr double kClearancePixels = 1;  // Between a further peak and the band of an earlier one.

// The loop ends only with a positive `angle_step`. From -2 to 2 in steps of 1 it gives five
// slopes; a range that is upside down gives none, and the search then ends without a peak. Beyond
// 90 degrees the tangent would repeat the slopes of other angles, hence the limits.
std::vector<double> fan_of_slopes(const LineSearch& search) {
  std::vector<double> slopes;
  const double last = std::min(search.angle_max, kSteepestDegrees);
  for (double angle = std::max(search.angle_min, -kSteepestDegrees); angle <= last;
       angle += search.angle_step) {
    slopes.push_back(std::tan(radians(angle)));
  }
  return slopes;
}

// With 200 rows that the corridor enters, 30 percent and a `min_strength` of 40, the floor is 60
// and a peak needs 61 votes.
int strength_floor(const LineSearch& search, const PixelRows& edges, const CorridorRows& corridor) {
  int rows = 0;
  for (int y = 0; y < edges.height(); ++y) rows += !corridor.columns(y, edges.width).empty();
  return std::max({rows * search.min_rows_percent / 100, search.min_strength, 0});
}

// The peaks of one edge image. No more than one projection is held at a time: those near the first
// peak are few, and cheaper to count again than all are to keep.
class PeakFinder {
 public:
  PeakFinder(const LineSearch& search, const PixelRows& edges, const CorridorRows& corridor,
             const linear_tetragon_sides_type& bounds)
      : search_(search),
        bounds_(bounds),
        slopes_(fan_of_slopes(search)),
        floor_(strength_floor(search, edges, corridor)),
        votes_(edges, corridor, search.axis, search.margin, search.bins) {}

  bool find(LinePeaks& peaks) {
    peaks = {};
    Cell best;
    for (int angle = 0; angle < std::ssize(slopes_); ++angle) {
      if (!votes_.project(slopes_[angle])) return false;
      // Of angles with equal votes the first one stays. As the floor is never negative, a cell
      // that gets past this has at least one vote.
      if (votes_.most() <= std::max(best.votes, floor_)) continue;
      best = {angle, votes_.occupied().first, votes_.most()};
      while (votes_.at(best.bin) < best.votes) ++best.bin;
    }
    if (best.votes == 0) return true;

    peaks[0] = describe(best);
    std::vector<Cell> rivals = rivals_of(best);
    for (size_t i = 1; i < peaks.size(); ++i) {
      // Rivals dropped here stay dropped, so a test against the latest peak alone keeps the rest
      // clear of all earlier ones. The first round also removes the first peak's own cell.
      std::erase_if(rivals, [&](const Cell& cell) { return !is_clear_of(cell, peaks[i - 1]); });
      if (rivals.empty()) break;
      peaks[i] = describe(*std::ranges::max_element(rivals, {}, &Cell::votes));
    }
    return true;
  }

 private:
  struct Cell {
    int angle = 0;
    int bin = 0;
    int votes = 0;
  };

  // Every angle has been projected once by now, so none misses the bins.
  void revisit(int angle) { static_cast<void>(votes_.project(slopes_[angle])); }

  // The cells that are strong enough for a further peak, near the angle of the first.
  std::vector<Cell> rivals_of(const Cell& first) {
    // A window of 3 degrees in steps of 0.5 reaches six angles either way.
    const int reach = truncate(search_.angle_window / search_.angle_step);
    const int last = std::min(first.angle + reach, static_cast<int>(slopes_.size()) - 1);
    const int64_t least =
        std::max<int64_t>(int64_t{first.votes} * search_.secondary_percent / 100, floor_);
    std::vector<Cell> rivals;
    for (int angle = std::max(first.angle - reach, 0); angle <= last; ++angle) {
      revisit(angle);
      for (int bin = votes_.occupied().first; bin <= votes_.occupied().last; ++bin) {
        if (votes_.at(bin) > least) rivals.push_back({angle, bin, votes_.at(bin)});
      }
    }
    return rivals;
  }

  // The angle is projected again because `votes_` holds whichever slope came last.
  proj_peak_type describe(const Cell& cell) {
    revisit(cell.angle);
    const int64_t level = int64_t{cell.votes} * search_.extent_percent / 100;
    const int64_t reach = std::abs(int64_t{search_.half_width});
    const int64_t lowest = std::max<int64_t>(cell.bin - reach, 1);
    const int64_t highest = std::min<int64_t>(cell.bin + reach, search_.bins.count - 2);
    // The band grows outwards from the peak and stops at the first bin below the level. Where
    // neighbouring bins have 30, 60, 100, 70 and 40 votes and the share is 50 percent, it covers
    // the three from 60 to 70.
    Interval band = {cell.bin, cell.bin};
    while (band.first > lowest && votes_.at(band.first - 1) >= level) --band.first;
    while (band.last < highest && votes_.at(band.last + 1) >= level) ++band.last;

    const double slope = slopes_[cell.angle];
    const int edge_bin = search_.half_width < 0 ? band.first : band.last;
    return {.slope = slope,
            .angle = angle_of_slope(slope),
            .edge_position = offset_of(edge_bin) * search_.scale,
            .peak_position = offset_of(cell.bin) * search_.scale,
            .strength = cell.votes,
            .peak_bin = cell.bin,
            .first_bin = band.first,
            .last_bin = band.last};
  }

  double offset_of(int bin) const { return bin + search_.bins.offset; }

  // Whether the cell's line passes the peak's band on the same side at both ends of the corridor.
  bool is_clear_of(const Cell& cell, const proj_peak_type& peak) const {
    const Side side = search_.axis == Axis::kVertical ? Side::kLeft : Side::kTop;
    bool before = true;
    bool after = true;
    for (Side end : neighbours_of(side)) {
      const auto position = [&](double slope, int bin) {
        const double_point_type point = crossing(side, {slope, offset_of(bin)}, at(bounds_, end));
        return across(side, point);
      };
      const double own = position(slopes_[cell.angle], cell.bin);
      // If the band starts at 100, a line at 98 is before it but one at 99 is not. A line that is
      // before the band at one end and after it at the other fails both tests, as does a position
      // that is not a number.
      before = before && own < position(peak.slope, peak.first_bin) - kClearancePixels;
      after = after && own > position(peak.slope, peak.last_bin) + kClearancePixels;
    }
    return before || after;
  }

  // Both references are to the caller's objects, which must outlive the finder.
  const LineSearch& search_;
  const linear_tetragon_sides_type& bounds_;
  std::vector<double> slopes_;
  int floor_;
  ProjectionVotes votes_;
};

// A copy of an edge image, in which lines can be painted over.
class EdgeCopy {
 public:
  explicit EdgeCopy(const PixelRows& edges)
      : width_(edges.width), pixels_(edges.rows.size() * edges.width) {
    for (int y = 0; y < edges.height(); ++y) {
      std::copy_n(edges.rows[y], width_, row(y));
      rows_.push_back(row(y));
    }
  }

  PixelRows view() const { return {rows_, width_}; }

  // Whitens the peak's band and two pixels on either side of it.
  void erase(const LineSearch& search, const proj_peak_type& peak) {
    const bool vertical = search.axis == Axis::kVertical;
    const int height = view().height();
    const int length = vertical ? height : width_;
    const int breadth = vertical ? width_ : height;
    for (int position = 0; position < length; ++position) {
      const auto line_of = [&](int bin) {
        return truncate(peak.slope * position + (bin + search.bins.offset));
      };
      // With slope 0, offset 0 and a band of bins 10 to 12, this whitens 8 to 14. The limits keep
      // it within the image, so a band that lies outside paints nothing.
      const int last = std::min(line_of(peak.last_bin + 1) + 1, breadth - 1);
      for (int i = std::max(line_of(peak.first_bin - 1) - 1, 0); i <= last; ++i) {
        (vertical ? row(position)[i] : row(i)[position]) = UINT8_MAX;
      }
    }
  }

 private:
  uint8_t* row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }

  int width_;
  std::vector<uint8_t> pixels_;
  // These point into `pixels_`, which must keep its storage while a view is in use.
  std::vector<const uint8_t*> rows_;
};

}  // namespace

double angle_of_slope(double slope) { return degrees(std::atan(slope)); }

linear_tetragon_sides_type reduced_bounds(linear_tetragon_sides_type bounds, int scale) {
  for (Side side : kAllSides) at(bounds, side).offset /= scale;
  return bounds;
}

bool find_line_peaks(const LineSearch& search, const PixelRows& edges, const CorridorRows& corridor,
                     const linear_tetragon_sides_type& bounds, LinePeaks& peaks) {
  return PeakFinder(search, edges, corridor, bounds).find(peaks);
}

bool find_side_candidates(const LineSearch& search, const PixelRows& edges,
                          const CorridorRows& corridor, const linear_tetragon_sides_type& bounds,
                          SideCandidates& side) {
  const linear_tetragon_sides_type reduced = reduced_bounds(bounds, search.scale);
  if (!find_line_peaks(search, edges, corridor, reduced, side[0].peaks)) return false;
  const proj_peak_type& best = side[0].peaks[0];
  if (!best.found()) return true;

  EdgeCopy rest(edges);
  for (const proj_peak_type& peak : side[0].peaks) {
    if (peak.found()) rest.erase(search, peak);
  }
  LineSearch lower = search;
  lower.min_strength = best.strength / 2;
  // The copy is made before `lower` gives up its upper angles. Over -5 to 5, with the best line at
  // 1 and a window of 2, the two search -5 to -1 and 3 to 5.
  LineSearch higher = lower;
  lower.angle_max = std::max(search.angle_min, best.angle - search.angle_window);
  higher.angle_min = std::min(search.angle_max, best.angle + search.angle_window);
  // If the lower search fails, the higher one does not run and its variant stays as it was.
  return find_line_peaks(lower, rest.view(), corridor, reduced, side[1].peaks) &&
         find_line_peaks(higher, rest.view(), corridor, reduced, side[2].peaks);
}

}  // namespace numeric
