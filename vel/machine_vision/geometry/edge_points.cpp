/*
 * Turns the border positions seen on rows and columns into labelled edge points, and can carry
 * such points from one quadrilateral into another. The two find functions share one routine that
 * walks the sampled lines, settles which side owns a position when the two ends are too close, and
 * labels it by how the border moves through its neighbours. rectangularize_edges() moves points in
 * two passes, the second of which builds on the result of the first.
 */
#include "vel/machine_vision/geometry/edge_points.h"

#include <cstdlib>
#include <optional>

namespace tavex::vel::machine_vision {
namespace {

// Opposite sides lie at least this many pixels apart.
constexpr int kLeastWidth = 30;
constexpr int kLeastHeight = 100;

constexpr int kLeastBendTolerance = 6;  // Pixels; a quarter of the step for longer steps.

// Lines outside the image read as -1, the same as lines without a border, so callers need no
// bounds check of their own.
int position_on(std::span<const int> positions, int line) {
  return line >= 0 && line < std::ssize(positions) ? positions[line] : -1;
}

// Empty unless the border runs on steadily, or straight, through the lines before and after.
std::optional<int> label_of(const BorderSampling& sampling, std::span<const int> positions,
                            int line) {
  const int before = position_on(positions, line - sampling.step);
  const int here = position_on(positions, line);
  const int after = position_on(positions, line + sampling.step);
  if (before < 0 || here < 0 || after < 0) return std::nullopt;

  // With step 1 and max_edge_step 6, moves of 2 then 3 are steady and sum to 5, below the limit of
  // 6, hence smooth. Moves of 10 then 10 are too fast to be steady but straight, hence rough.
  // Moves of 4 then -4 turn back and bend by 8, more than the 6 allowed, so the point is dropped.
  const int arriving = here - before;
  const int leaving = after - here;
  const bool one_way = (arriving >= 0 && leaving >= 0) || (arriving <= 0 && leaving <= 0);
  const bool steady = one_way && std::max(std::abs(arriving), std::abs(leaving)) <
                                     sampling.step * sampling.max_edge_step;
  const bool straight =
      std::abs(arriving - leaving) <= std::max(kLeastBendTolerance, sampling.step / 4);
  if (!steady && !straight) return std::nullopt;
  return std::abs(arriving + leaving) < 2 * sampling.step + 4 ? kSmoothPoint : kRoughPoint;
}

// `axis` is that of the lines sampled.
void find_page_edges(Axis axis, int least_extent, const BorderSampling& sampling,
                     const BorderPositions& border, edges_struct& edges) {
  for (Side side : numeric::sides_ending(axis)) {
    const std::span<const int> own = is_near(side) ? border.near : border.far;
    std::vector<edge_point>& points = edges.points[side];
    points.clear();
    // The lower bound of 1 keeps the loop advancing when the step is 0.
    for (int line = sampling.lines.first; line <= sampling.lines.last;
         line += std::max(sampling.step, 1)) {
      const int near = position_on(border.near, line);
      const int far = position_on(border.far, line);
      // When both ends are this close, only one side gets the point. On a row with near 40, far 55
      // and limits 10 and 200, the distances are 30 and 145, so the left side keeps it and the
      // right side skips the row. A tie goes to the far side.
      const bool compete = near >= 0 && far >= 0 && far - near < least_extent;
      const bool near_wins = near - border.near_limit < border.far_limit - far;
      if (compete && near_wins != is_near(side)) continue;
      if (const std::optional<int> label = label_of(sampling, own, line)) {
        edge_point& point = points.emplace_back(edge_point{.label = *label});
        along(side, point) = line;
        across(side, point) = own[line];
      }
    }
  }
}

// Carries each point across from between two opposite sides of `from` to between those of `onto`.
void stretch_between(Side near, const tetragon_type& from, const tetragon_type& onto,
                     edges_struct& edges, rect_param_type& lines) {
  const Side far = opposite(near);
  const linear_side_type old_near = line_of_side(from, near);
  const linear_side_type old_far = line_of_side(from, far);
  // The new lines must be stored before the stretch, which reads them back.
  at(lines, near) = line_of_side(onto, near);
  at(lines, far) = line_of_side(onto, far);
  const auto stretch = [&](std::vector<edge_point>& points) {
    for (edge_point& point : points) {
      const auto of = [&](linear_side_type line) {
        return numeric::line_at(line, along(near, point));
      };
      const double old_span = of(old_far) - of(old_near);
      // The share is not clamped, so a point outside the old sides stays outside in proportion.
      // Between 100 and 300, a point at 150 has share 0.25 and lands at 100 between 0 and 400.
      // Where the old sides meet, the point goes onto the new near side.
      const double share = old_span == 0 ? 0 : (across(near, point) - of(old_near)) / old_span;
      across(near, point) =
          of(at(lines, near)) + share * (of(at(lines, far)) - of(at(lines, near)));
    }
  };
  for (Side side : kAllSides) stretch(edges.points[side]);
  stretch(edges.extra_edges);
}

}  // namespace

void find_horz_page_edges(const BorderSampling& sampling, const BorderPositions& rows,
                          edges_struct& edges) {
  find_page_edges(Axis::kHorizontal, kLeastWidth, sampling, rows, edges);
}

void find_vert_page_edges(const BorderSampling& sampling, const BorderPositions& columns,
                          edges_struct& edges) {
  find_page_edges(Axis::kVertical, kLeastHeight, sampling, columns, edges);
}

rect_param_type rectangularize_edges(const tetragon_type& source, const tetragon_type& target,
                                     edges_struct& edges) {
  // The halfway shape has the target's x and the source's y, because the first pass changes only
  // x. The second pass must start from it: by then the points' x are already the target's, and the
  // source's top and bottom lines would be read at the wrong places.
  tetragon_type halfway = source;
  for (auto corner : numeric::kCorners) (halfway.*corner).x = (target.*corner).x;
  rect_param_type lines{};
  stretch_between(Side::kLeft, source, halfway, edges, lines);
  stretch_between(Side::kTop, halfway, target, edges, lines);
  return lines;
}

}  // namespace tavex::vel::machine_vision
