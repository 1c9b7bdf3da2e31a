#include "engine/pagedetect/sides/side_equations.h"

#include <cmath>

#include "engine/pagedetect/side_frame.h"

namespace eqpx {
namespace {

using namespace pagedetect;

// The constant with which `curve` would pass through `point`.
template <class AnyPoint>
double constant_through(Side side, const tetragon_side_type& curve, const AnyPoint& point) {
  return across(side, point) - side_at({curve.a, curve.b, 0, 0}, along(side, point));
}

// Not finite if the points lie at the same place along the side.
double slope_between(Side side, double_point_type from, double_point_type to) {
  return (across(side, to) - across(side, from)) / (along(side, to) - along(side, from));
}

}  // namespace

void set_linear_sides_from_corners(const page_tetragons_type& page, tetragon_sides_type& sides) {
  for (Side side : kAllSides) {
    tetragon_side_type& line = at(sides, side);
    const auto [from, to] = side_ends(page.crop_tetragon, side);
    line.a = 0;
    if (along(side, from) == along(side, to)) continue;
    line.b = slope_between(side, from, to);
    line.c = constant_through(side, line, side_ends(page.tetragon, side)[0]);
    line.c_crop = constant_through(side, line, from);
  }
}

void set_crop_constants(const edges_struct& edges, tetragon_sides_type& sides) {
  for (Side side : kAllSides) {
    tetragon_side_type& curve = at(sides, side);
    const auto enclose = [&](const edge_point& point) {
      const double constant = constant_through(side, curve, point);
      if ((constant - curve.c_crop) * inward(side) < 0) curve.c_crop = constant;
    };
    curve.c_crop = curve.c;
    std::ranges::for_each(edges.extra_edges, enclose);
    for (Side list : kAllSides) {
      if (list == opposite(side)) continue;
      for (const edge_point& point : edges.points[list]) {
        if (point.label >= 0) enclose(point);
      }
    }
  }
}

Status curve_corners_and_sides(const CurvedPage& page, const tetragon_type& reference,
                               const tetragon_type& corners, tetragon_type& carried,
                               tetragon_sides_type& sides) {
  for (auto corner : kCorners) {
    double_point_type point = corners.*corner;
    EQPX_TRY(map_tetragon_point_to_sides(page, reference, point));
    carried.*corner = point;
  }
  for (Side side : kAllSides) {
    const auto [first, last] = side_ends(carried, side);
    tetragon_side_type curve = {0, slope_between(side, first, last), 0, at(sides, side).c_crop};
    if (at(page.sides, side).a != 0) {
      const auto [from, to] = side_ends(corners, side);
      double_point_type middle = {(from.x + to.x) / 2, (from.y + to.y) / 2};
      EQPX_TRY(map_tetragon_point_to_sides(page, reference, middle));
      curve.a = (slope_between(side, middle, last) - slope_between(side, first, middle)) /
                (along(side, last) - along(side, first));
      curve.b -= curve.a * (along(side, first) + along(side, last));
    }
    if (!std::isfinite(curve.b)) return return_error(Status::kImageProcessing);
    curve.c = constant_through(side, curve, first);
    at(sides, side) = curve;
  }
  return Status::kOk;
}

}  // namespace eqpx
