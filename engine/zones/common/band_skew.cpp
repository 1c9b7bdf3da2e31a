#include "engine/zones/common/band_skew.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace eqpx {
namespace {

constexpr double kNoScore = -999999;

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
  for (int r = first; r != last + step; r += step) {
    if (r < 0 || r >= count_of(profile)) continue;
    bool far = true;
    for (size_t e = 0; e < earlier.size(); ++e) {
      if (earlier[e].row >= 0 && std::abs(r - earlier[e].row) <= limits[e]) far = false;
    }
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
  while (row + step >= 0 && row + step < count_of(profile) &&
         profile[row + step] * 2 >= edge.value && !near_earlier(row + step)) {
    row += step;
  }
  if (step < 0 && row + step < 0) return edge.row;  // The scan reached row 0.
  return row;
}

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
  const int l = band_height(gray, bitonal, search.use_bitonal);
  const int width = band_width(gray, bitonal, search.use_bitonal);
  const int h = std::max(search.expected_height, 1);
  BandFound found{0, search.start, search.start + l - 1};
  double best = kNoScore;
  for (double angle = search.angle_from; angle <= search.angle_to + 1e-9;
       angle += search.angle_step) {
    const RowEdgeProfiles p =
        profiles_at(search, angle, 0, width, gray, bitonal, mask, MaskUse::kPlain);
    const int s = static_cast<int>(slope_of(angle) * width);
    const int first = std::max(search.start + std::min(0, s), 0);
    const int last = std::min(search.start + std::max(s, l), search.length - 1);
    const int middle = (first + last) / 2;
    const std::array<Edge, 3> tops =
        three_edges(p.top_edges, first, middle, search.distance, l / 10);
    const std::array<Edge, 3> bottoms =
        three_edges(p.bottom_edges, last, middle + 1, l / 10, l / 10);
    const int top_limits[] = {0, search.distance, l / 10};
    const int bottom_limits[] = {0, l / 10, l / 10};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const Edge& top = tops[i];
        const Edge& bottom = bottoms[j];
        if (top.row < 0 || bottom.row < 0) continue;
        const int t = spread(p.top_edges, tops, i, -1, top_limits);
        const int b = spread(p.bottom_edges, bottoms, j, 1, bottom_limits);
        double r = static_cast<double>(b - t + 1) / h;
        if (b - t + 1 >= h) r = 2 - r;
        if (r >= search.distance) continue;
        const double score = r * (top.value + bottom.value);
        if (score > best) best = score, found = {angle, t, b};
      }
    }
  }
  const RowEdgeProfiles p =
      profiles_at(search, found.angle, 0, width, gray, bitonal, mask, MaskUse::kPlain);
  const int reach = h / 8, band_end = std::min(search.start + l - 1, search.length - 1);
  const auto refine = [&](const Vector<int>& profile, int row) {
    int best_row = row;
    for (int r = std::max(row - reach, 0); r <= std::min(row + reach, search.length - 1); ++r) {
      if (profile[r] > profile[best_row]) best_row = r;
    }
    return best_row;
  };
  found.top = std::max(refine(p.top_edges, found.top), search.start);
  found.bottom = std::min(band_end, refine(p.bottom_edges, found.bottom) + 2);
  return found;
}

BandFound search_band_skew_flagged(const BandSearch& search, ImageView gray, ImageView bitonal,
                                   ImageView mask) {
  const int l = band_height(gray, bitonal, search.use_bitonal);
  const int width = band_width(gray, bitonal, search.use_bitonal);
  const int h = std::max(search.expected_height, 1);
  const int n = search.length;
  BandFound found{0, search.start, search.start + l - 1};
  const int v = std::min(width / 4, h * 80 / 100);
  if (v <= 0) return found;  // Windows of no width cast no vote.
  const int windows = width / v;
  Vector<double> votes(static_cast<size_t>(n) * n, 0.0);
  double best = kNoScore;
  const double low = (100.0 - search.distance) / 100, high = (100.0 + search.distance) / 100;
  for (double angle = search.angle_from; angle <= search.angle_to + 1e-9;
       angle += search.angle_step) {
    const int s = static_cast<int>(slope_of(angle) * width);
    const int z = search.start + std::min(0, s), a = search.start + std::max(s, l);
    const int d = a - z;
    for (int j = 0; j + 3 <= windows; ++j) {
      const RowEdgeProfiles p =
          profiles_at(search, angle, v * j, v * (j + 3), gray, bitonal, mask, MaskUse::kFlagged);
      const std::array<Edge, 3> tops = three_edges(
          p.top_edges, std::max(z, 0), std::min(z + 2 * d / 3 - 1, n - 1), l / 10, l / 10);
      const std::array<Edge, 3> bottoms = three_edges(p.bottom_edges, std::min(a, n - 1),
                                                      std::max(z + d / 3 + 1, 0), l / 10, l / 10);
      for (const Edge& top : tops) {
        for (const Edge& bottom : bottoms) {
          if (top.row <= z || bottom.row < 0 || bottom.row >= a) continue;
          const double ratio = static_cast<double>(bottom.row - top.row - 1) / h;
          if (ratio < low || ratio >= high) continue;
          votes[static_cast<size_t>(top.row) * n + bottom.row] += top.value + bottom.value;
        }
      }
    }
    for (int t = 1; t + 1 < n; ++t) {
      for (int b = 1; b + 1 < n; ++b) {
        double sum = 0;
        for (int dt = -1; dt <= 1; ++dt) {
          for (int db = -1; db <= 1; ++db) sum += votes[static_cast<size_t>(t + dt) * n + b + db];
        }
        if (sum > best) best = sum, found = {angle, t, b};
      }
    }
  }
  return found;
}

}  // namespace eqpx
