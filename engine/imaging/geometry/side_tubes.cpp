/*
 * Fits one slope and four positions to labelled edge points by least squares, then drops the worst
 * outlier and fits again until the remaining points lie in their tubes or give no slope. The fit
 * works on the caller's points and stats by reference: labels change in the caller's edges, and
 * errors are measured against the latest slope and positions. So solving must come before
 * dropping, and support is measured last.
 */
#include "engine/imaging/geometry/side_tubes.h"

#include <cmath>

#include "numeric/line_fit.h"

namespace eqpx {
namespace {

constexpr int kAddedPointLabel = 2;

double missing_position(Side side) { return -inward(side) * kMissingSidePosition; }

class RectangleFit {
 public:
  // The tube widths are fixed here, before any point is dropped.
  RectangleFit(int label, edges_struct& edges, side_tube_stats_type& stats)
      : label_(label), points_(edges.points), tubes_(determine_error_thr(edges)), stats_(stats) {
    for (Side side : kAllSides) moments_[side] = calc_sums(label, points_[side]);
  }

  int count() const {
    return moments_.left.count + moments_.right.count + moments_.top.count + moments_.bottom.count;
  }

  // Every side weighs the same, whatever its count. False if the points give no slope.
  bool solve() {
    double covariance = 0;
    double variance = 0;
    for (Side side : kAllSides) {
      const LineMoments& mean = moments_[side];
      // A vertical side is x = position - slope * y, hence the minus. The left points (10, 0) and
      // (8, 100) give 50 / 2500 = 0.02, and both then have position 10.
      covariance += (is_vertical(side) ? -1 : 1) * (mean.xy - mean.x * mean.y);
      variance += is_vertical(side) ? mean.yy - square(mean.y) : mean.xx - square(mean.x);
    }
    // The negated test refuses NaN as well as 0.
    if (!(variance > 0)) return false;
    stats_.slope = covariance / variance;
    // A least-squares line passes through its mean point, so the positions follow once the slope
    // is set.
    for (Side side : kAllSides) {
      stats_.position[side] = stats_.position_through(side, {moments_[side].x, moments_[side].y});
    }
    return std::isfinite(stats_.slope);
  }

  // Drops the point that is the most tube widths out. False if all lie in their tubes.
  bool drop_worst_point() {
    std::optional<Side> worst_side;
    // Starting at 1 ignores points inside their tubes. Errors compare as shares of the tube: 6 in
    // a tube of 4 (1.5) is worse than 7 in one of 5 (1.4).
    WorstPoint worst{0, 1};
    for (Side side : kAllSides) {
      const auto found = find_worst_point(label_, points_[side], tubes_[side],
                                          [&](const edge_point& p) { return error_of(side, p); });
      if (!found || found->error / tubes_[side] <= worst.error) continue;
      worst_side = side;
      worst = {found->index, found->error / tubes_[side]};
    }
    // Each round takes one point out of the sums, so the caller's loop comes to an end.
    if (worst_side) update_sums(points_[*worst_side][worst.index], moments_[*worst_side]);
    return worst_side.has_value();
  }

  void forget_bare_sides() {
    for (Side side : kAllSides) {
      if (moments_[side].count <= 1) stats_.position[side] = missing_position(side);
    }
  }

  // Returns the best side's percentage.
  int measure_support() {
    int percent = 0;
    for (Side side : kAllSides) {
      percent = std::max(percent, percent_of(moments_[side].count, points_[side].size()));
      // Counts points outside the fit too, if their label is above 2 and they lie in the final
      // tube.
      stats_.support[side] =
          static_cast<int>(std::ranges::count_if(points_[side], [&](const edge_point& point) {
            return point.label > kAddedPointLabel && error_of(side, point) <= tubes_[side];
          }));
      stats_.total_support += stats_.support[side];
      // Must follow the count, which measures errors from the fitted position.
      if (stats_.support[side] <= 1) stats_.position[side] = outermost_position(side);
    }
    return percent;
  }

 private:
  double error_of(Side side, const edge_point& point) const {
    return std::abs(stats_.position_through(side, point) - stats_.position[side]);
  }

  double outermost_position(Side side) const {
    double depth = kMissingSidePosition;  // Grows towards the inside of the page.
    for (const edge_point& point : points_[side]) {
      if (point.label != label_ && point.label != kAddedPointLabel) continue;
      // The smallest depth is the outermost: right-hand positions 950 and 970 have depths -950 and
      // -970, so 970 wins. With no matching point the depth keeps its start value and the side
      // counts as missing.
      depth = std::min(depth, inward(side) * stats_.position_through(side, point));
    }
    return std::abs(depth) < kMissingSidePosition ? inward(side) * depth : missing_position(side);
  }

  int label_;
  PerSide<Vector<edge_point>>& points_;
  tube_thr_type tubes_;
  side_tube_stats_type& stats_;
  PerSide<LineMoments> moments_;
};

}  // namespace

tube_thr_type determine_error_thr(const edges_struct& edges) {
  tube_thr_type tubes;
  for (Side side : kAllSides) {
    tubes[side] = determine_error_thr(edges.points[side],
                                      is_vertical(side) ? &edge_point::y : &edge_point::x);
  }
  return tubes;
}

int estimate_side_tube_stats(int min_count, int label, edges_struct& edges,
                             side_tube_stats_type& stats) {
  stats = {};
  RectangleFit fit(label, edges, stats);
  if (fit.count() < min_count) return 0;
  do {
    if (!fit.solve()) {
      stats = {};
      return 0;
    }
  } while (fit.drop_worst_point());
  // The drops may have left too few points. The slope is then kept, but sides with one point or
  // none lose their position.
  if (fit.count() >= min_count) return fit.measure_support();
  fit.forget_bare_sides();
  return 0;
}

tetragon_type common_slope_rectangle_corners(const side_tube_stats_type& stats) {
  const PerSide<double>& position = stats.position;
  // Each pair is a slope and an intercept. Vertical sides give x for y, so their slope is
  // negative.
  return corners_from_side_lines({{-stats.slope, position.left},
                                  {-stats.slope, position.right},
                                  {stats.slope, position.top},
                                  {stats.slope, position.bottom}});
}

}  // namespace eqpx
