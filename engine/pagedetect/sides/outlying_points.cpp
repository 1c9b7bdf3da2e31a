/*
 * Sorts the edge points of each side by how far outside the page they lie, and drops the stray
 * ones by relabelling them. Points are never removed from their lists, so positions in a list stay
 * valid and copy_edge_labels can match two sets by index.
 */
#include "engine/pagedetect/sides/outlying_points.h"

#include <cmath>

#include "engine/pagedetect/page_outline.h"
#include "engine/pagedetect/side_frame.h"
#include "numeric/distance.h"

namespace eqpx::pagedetect {
namespace {

constexpr double kFarthestPartOfLongSide = 11;
constexpr double kToleratedTubes = 3;

struct Outlier {
  edge_point* point;
  double offset;    // Outwards from the side.
  double position;  // Along it.
};

// Negative beyond the side.
double depth_inside(const tetragon_type& page, Side side, const edge_point& point) {
  const auto [from, to] = side_ends(page, side);
  const double distance = signed_distance_to_line(from, to, {point.x, point.y});
  // The centre tells which sign means inside, so the order of the side's two ends does not matter.
  return signed_distance_to_line(from, to, centre_of(page)) > 0 ? distance : -distance;
}

struct RunRule {
  double tolerance;   // Of the offsets in one run.
  double min_length;  // Also the longest gap that a run bridges.

  // The position up to which outliers like the one at `index` go on in `direction`.
  double run_end(const Vector<Outlier>& outliers, int index, int direction) const {
    double end = outliers[index].position;
    for (int i = index + direction; i >= 0 && i < count_of(outliers); i += direction) {
      if (std::abs(outliers[i].offset - outliers[index].offset) <= tolerance) {
        end = outliers[i].position;
      } else if ((outliers[i].position - end) * direction >= min_length) {
        break;
      }
    }
    return end;
  }

  void keep_long_runs(const Vector<Outlier>& outliers) const {
    Vector<edge_point*> loose;
    for (int i = 0; i < count_of(outliers); ++i) {
      if (run_end(outliers, i, 1) - run_end(outliers, i, -1) < min_length) {
        loose.push_back(outliers[i].point);
      }
    }
    // A lone survivor is no run: offsets 16, 20 and 24 at positions 0, 30 and 60, under the same
    // rule, leave only the middle one, so all three go.
    if (outliers.size() - loose.size() < 2) {
      for (const Outlier& outlier : outliers) outlier.point->label = kDroppedLabel;
    }
    for (edge_point* point : loose) point->label = kDroppedLabel;
  }
};

void copy_labels(const Vector<edge_point>& from, Vector<edge_point>& to) {
  to.resize(from.size());
  for (size_t i = 0; i < from.size(); ++i) to[i].label = from[i].label;
}

}  // namespace

void reject_outside_edge_points(const tetragon_type& page, double tolerance, edges_struct& edges) {
  double farthest = 0;
  for (Side side : kAllSides) {
    const auto [from, to] = side_ends(page, side);
    farthest = std::max(farthest, length_of(from, to) / kFarthestPartOfLongSide);
  }
  for (Side side : kAllSides) {
    const auto [start, end] = neighbours_of(side);
    Vector<Outlier> outliers;
    for (edge_point& point : edges.points[side]) {
      if (point.label < 0) continue;
      const double offset = -depth_inside(page, side, point);
      const double position = depth_inside(page, start, point);
      // With a tolerance of 10 and a longest side of 1100, an offset of 25 stays, 60 has to belong
      // to a run at least 50 long, and 120 is dropped at once.
      if (offset > farthest || std::min(position, depth_inside(page, end, point)) < -tolerance) {
        point.label = kDroppedLabel;
      } else if (offset > kToleratedTubes * tolerance) {
        outliers.push_back({&point, offset, position});
      }
    }
    RunRule{tolerance, farthest / 2}.keep_long_runs(outliers);
  }
}

// Relies on both sets listing their points in the same order; coordinates in `to` are not touched.
void copy_edge_labels(const edges_struct& from, edges_struct& to) {
  to.column_step = from.column_step;
  to.row_step = from.row_step;
  to.support_label = from.support_label;
  for (Side side : kAllSides) copy_labels(from.points[side], to.points[side]);
  copy_labels(from.extra_edges, to.extra_edges);
}

}  // namespace eqpx::pagedetect
