/*
 * Tries each angle of a range, takes row-edge profiles along that slant, picks up to three top and
 * three bottom edges from them and rates the pairs by edge strength and by how well their distance
 * matches the expected height. One search scores each pair at once over the full width and then
 * refines the winner at its angle. The other gathers votes from overlapping column windows in a
 * table shared by all angles. Angles are in degrees here, and the step must be above 0 for the
 * loops to end.
 */
#include "engine/zones/common/band_skew.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace eqpx {
namespace {

constexpr double kNoScore = -999999;

// A row of -1 means that no edge was found.
struct Edge {
  int row = -1;
  int value = 0;
};

// The highest value in [first, last] farther than the limits from the earlier picks; scanning
// from `first` towards `last`.
Edge highest(const Vector<int>& profile, int first, int last, std::span<const Edge> earlier,
             std::span<const int> limits) {
  Edge best;
  const int step = last >= first ? 1 : -1;
  // Stopping one step past `last` keeps `last` itself in the scan, whichever way it runs.
  for (int r = first; r != last + step; r += step) {
    if (r < 0 || r >= count_of(profile)) continue;
    bool far = true;
    for (size_t e = 0; e < earlier.size(); ++e) {
      // An earlier pick that was not found puts no limit on the later ones.
      if (earlier[e].row >= 0 && std::abs(r - earlier[e].row) <= limits[e]) far = false;
    }
    // Only a strictly higher value replaces the pick, so of equal rows the one nearer to `first`
    // stays. The callers scan from the outside of the band inwards, which favours the outer edge.
    if (far && (best.row < 0 || profile[r] > best.value)) best = {r, profile[r]};
  }
  return best;
}

// Three edges of one kind: the strongest, one more than `distance` from it, and one more than a
// tenth of the band from both.
std::array<Edge, 3> three_edges(const Vector<int>& profile, int first, int last, int distance,
                                int tenth) {
  std::array<Edge, 3> edges;
  edges[0] = highest(profile, first, last, {}, {});
  const int limits1[] = {distance};
  edges[1] = highest(profile, first, last, std::span(edges).first(1), limits1);
  const int limits2[] = {tenth, tenth};
  edges[2] = highest(profile, first, last, std::span(edges).first(2), limits2);
  return edges;
}

// Moves a top edge up (step -1) or a bottom edge down (+1) while the profile keeps half its peak,
// and not nearer than `limit` to the edges found before it.
int spread(const Vector<int>& profile, std::span<const Edge> edges, int index, int step,
           std::span<const int> limits) {
  const Edge& edge = edges[index];
  if (edge.row < 0) return -1;
  const auto near_earlier = [&](int row) {
    for (int e = 0; e < index; ++e) {
      if (edges[e].row >= 0 && std::abs(row - edges[e].row) <= limits[index]) return true;
    }
    return false;
  };
  int row = edge.row;
  // For a peak of 40 the move goes on through rows that hold at least 20.
  while (row + step >= 0 && row + step < count_of(profile) &&
         profile[row + step] * 2 >= edge.value && !near_earlier(row + step)) {
    row += step;
  }
  // A spread that runs up to row 0 is given up for the peak's own row, whereas one that runs down
  // to the last row is kept.
  if (step < 0 && row + step < 0) return edge.row;  // The scan reached row 0.
  return row;
}

// The start serves as the row offset, so image row i at column 0 counts for profile row start + i,
// and the angle is turned into a slope here.
RowEdgeProfiles profiles_at(const BandSearch& search, double angle, int from, int to,
                            ImageView gray, ImageView bitonal, ImageView mask, MaskUse use) {
  return skewed_row_edge_profiles(search.use_bitonal, search.start, from, to, search.length,
                                  slope_of(angle), gray, bitonal, mask, use);
}

int band_height(ImageView gray, ImageView bitonal, bool use_bitonal) {
  return (use_bitonal ? bitonal : gray).height();
}

int band_width(ImageView gray, ImageView bitonal, bool use_bitonal) {
  return (use_bitonal ? bitonal : gray).width();
}

}  // namespace

BandFound search_band_skew(const BandSearch& search, ImageView gray, ImageView bitonal,
                           ImageView mask) {
  const int band_rows = band_height(gray, bitonal, search.use_bitonal);
  const int width = band_width(gray, bitonal, search.use_bitonal);
  const int expected = std::max(search.expected_height, 1);
  const int tenth = band_rows / 10;
  // Stands if no pair can be scored: no slant, and all rows of the band.
  BandFound found{0, search.start, search.start + band_rows - 1};
  double best = kNoScore;
  // The small margin keeps the last angle in the range although the repeated additions round.
  for (double angle = search.angle_from; angle <= search.angle_to + 1e-9;
       angle += search.angle_step) {
    const RowEdgeProfiles profiles =
        profiles_at(search, angle, 0, width, gray, bitonal, mask, MaskUse::kPlain);
    const int drop = static_cast<int>(slope_of(angle) * width);  // Rows across the band.
    const int first = std::max(search.start + std::min(0, drop), 0);
    const int last = std::min(search.start + std::max(drop, band_rows), search.length - 1);
    const int middle = (first + last) / 2;
    // Tops come from the upper half and bottoms from the lower, the latter scanned upwards from
    // the last row.
    const std::array<Edge, 3> tops =
        three_edges(profiles.top_edges, first, middle, search.distance, tenth);
    const std::array<Edge, 3> bottoms =
        three_edges(profiles.bottom_edges, last, middle + 1, tenth, tenth);
    const int top_limits[] = {0, search.distance, tenth};
    const int bottom_limits[] = {0, tenth, tenth};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        if (tops[i].row < 0 || bottoms[j].row < 0) continue;
        // The height is measured between the spread rows, but the score below uses the values of
        // the peaks themselves.
        const int top = spread(profiles.top_edges, tops, i, -1, top_limits);
        const int bottom = spread(profiles.bottom_edges, bottoms, j, 1, bottom_limits);
        // 1 at the expected height, less either side of it.
        double fit = static_cast<double>(bottom - top + 1) / expected;
        // With 30 rows expected, 24 rows give 0.8, and 36 give 1.2, which becomes 0.8 as well.
        // Beyond twice the expected height the fit falls below 0.
        if (bottom - top + 1 >= expected) fit = 2 - fit;
        if (fit >= search.distance) continue;
        const double score = fit * (tops[i].value + bottoms[j].value);
        if (score > best) best = score, found = {angle, top, bottom};
      }
    }
  }
  // The profiles of the loop are gone by now, so those of the winning angle are computed once
  // more.
  const RowEdgeProfiles profiles =
      profiles_at(search, found.angle, 0, width, gray, bitonal, mask, MaskUse::kPlain);
  // Each row may move by an eighth of the expected height to a stronger one, so by up to 5 rows
  // when 40 are expected. On a tie with its own row it stays.
  const int reach = expected / 8;
  const int band_end = std::min(search.start + band_rows - 1, search.length - 1);
  const auto refine = [&](const Vector<int>& profile, int row) {
    int best_row = row;
    for (int candidate = std::max(row - reach, 0);
         candidate <= std::min(row + reach, search.length - 1); ++candidate) {
      if (profile[candidate] > profile[best_row]) best_row = candidate;
    }
    return best_row;
  };
  found.top = std::max(refine(profiles.top_edges, found.top), search.start);
  // The bottom is set two rows below the strongest edge row, but not past the band or the
  // profiles.
  found.bottom = std::min(band_end, refine(profiles.bottom_edges, found.bottom) + 2);
  return found;
}

BandFound search_band_skew_flagged(const BandSearch& search, ImageView gray, ImageView bitonal,
                                   ImageView mask) {
  const int band_rows = band_height(gray, bitonal, search.use_bitonal);
  const int width = band_width(gray, bitonal, search.use_bitonal);
  const int expected = std::max(search.expected_height, 1);
  const int rows = search.length;
  const int tenth = band_rows / 10;
  BandFound found{0, search.start, search.start + band_rows - 1};
  // An expected height of 40 on a band 320 wide gives windows of 32 columns, ten in all.
  const int window = std::min(width / 4, expected * 80 / 100);
  if (window <= 0) return found;  // Windows of no width cast no vote.
  const int windows = width / window;
  // Votes for each pair of top and bottom rows, by row of the top.
  Vector<double> votes(static_cast<size_t>(rows) * rows, 0.0);
  const auto vote = [&](int top, int bottom) -> double& {
    return votes[static_cast<size_t>(top) * rows + bottom];
  };
  double best = kNoScore;
  // With a tolerance of 25 and 40 rows expected, pairs with 30 to 49 rows strictly between their
  // edges may vote.
  const double low = (100.0 - search.distance) / 100, high = (100.0 + search.distance) / 100;
  for (double angle = search.angle_from; angle <= search.angle_to + 1e-9;
       angle += search.angle_step) {
    const int drop = static_cast<int>(slope_of(angle) * width);  // Rows across the band.
    const int upper = search.start + std::min(0, drop);
    const int lower = search.start + std::max(drop, band_rows);
    const int span = lower - upper;
    // Each profile covers three neighbouring windows and the next starts one window on, so a
    // stretch of the band away from its ends takes part in three votes.
    for (int j = 0; j + 3 <= windows; ++j) {
      const RowEdgeProfiles profiles = profiles_at(search, angle, window * j, window * (j + 3),
                                                   gray, bitonal, mask, MaskUse::kFlagged);
      // Tops may lie in the upper two thirds of the span and bottoms in the lower two thirds, so
      // the middle third is searched for both.
      const std::array<Edge, 3> tops =
          three_edges(profiles.top_edges, std::max(upper, 0),
                      std::min(upper + 2 * span / 3 - 1, rows - 1), tenth, tenth);
      const std::array<Edge, 3> bottoms =
          three_edges(profiles.bottom_edges, std::min(lower, rows - 1),
                      std::max(upper + span / 3 + 1, 0), tenth, tenth);
      for (const Edge& top : tops) {
        for (const Edge& bottom : bottoms) {
          if (top.row <= upper || bottom.row < 0 || bottom.row >= lower) continue;
          const double ratio = static_cast<double>(bottom.row - top.row - 1) / expected;
          if (ratio < low || ratio >= high) continue;
          // Votes are weighted by edge strength and are not cleared between angles, so a pair of
          // rows that recurs at several angles keeps growing.
          vote(top.row, bottom.row) += top.value + bottom.value;
        }
      }
    }
    // The pair whose three-by-three neighbourhood holds the most votes so far.
    for (int top = 1; top + 1 < rows; ++top) {
      for (int bottom = 1; bottom + 1 < rows; ++bottom) {
        // Adding up the neighbours lets votes that differ by one row in either edge support the
        // same pair, which is also why the outermost rows are left out as centres.
        double sum = 0;
        for (int dt = -1; dt <= 1; ++dt) {
          for (int db = -1; db <= 1; ++db) sum += vote(top + dt, bottom + db);
        }
        // As sums carry over, an angle takes the lead only if its own votes lift some
        // neighbourhood above the best so far; one that adds nothing to the leaders leaves the
        // earlier angle in place.
        if (sum > best) best = sum, found = {angle, top, bottom};
      }
    }
  }
  return found;
}

}  // namespace eqpx
