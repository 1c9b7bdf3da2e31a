/*
 * Measures how far the edge points reach once the page is turned straight, and makes that span
 * into the shift, size and image corners of the crop. determine_crop_box settles the angle first,
 * gathers the extent at that angle and maps the finished box back into the image.
 * determine_use_page_corners runs it and, for a shear, replaces shift and size but passes the same
 * corners on. The angle in `result` must be set before either is called.
 */
#include "engine/pagedetect/edges/crop_box.h"

#include <cmath>

#include "engine/imaging/geometry/side_tubes.h"
#include "engine/pagedetect/page_outline.h"

namespace eqpx {
namespace {

constexpr PerSide<bool> kEverySide = {true, true, true, true};

int rounded_up(double pixels) { return truncate(pixels + 0.99999); }

void update_rotated_extent(const PerSide<bool>& sides, double_point_type point, Extent& extent) {
  if (sides.left) extent.left = std::min(extent.left, point.x);
  if (sides.right) extent.right = std::max(extent.right, point.x);
  if (sides.top) extent.top = std::min(extent.top, point.y);
  if (sides.bottom) extent.bottom = std::max(extent.bottom, point.y);
}

Extent rotated_edges_extent(const edges_struct& edges, const edges_struct* other_side,
                            const RigidMotion& turn) {
  constexpr double kFar = kMissingSidePosition;
  // Starts inside out, so that an extent no point has reached fails the minimum size test in
  // determine_crop_box.
  Extent extent = {kFar, kFar, -kFar, -kFar};
  const auto add = [&](const PerSide<bool>& sides, double_point_type point) {
    update_rotated_extent(sides, transform_point(turn, point), extent);
  };
  for (const edge_point& point : edges.extra_edges) {
    if (point.x >= 0) add(kEverySide, {point.x, point.y});
  }
  for (Side side : kAllSides) {
    for (const edge_point& point : edges.points[side]) {
      if (point.label >= 0) add(kEverySide, {point.x, point.y});
    }
    if (!other_side) continue;
    for (const edge_point& point : other_side->points[side]) {
      // Borrowed points move only the bounds that `edges` borrows; the sheet's other image cannot
      // widen the rest.
      if (point.label >= 0) add(edges.borrow, on_other_side(*other_side, point));
    }
  }
  return extent;
}

}  // namespace

tetragon_type determine_crop_box(int width, int height, const edges_struct& edges,
                                 const edges_struct* other_side, double angle_snap,
                                 page_result_type& result) {
  double_point_type margin = {0.5, 0.5};
  // Has to come before the turn is built, since extent, shift and corners must all use the angle
  // that is finally kept.
  if (result.angle != 0 && std::abs(result.angle) < angle_snap) {
    result.angle = 0;
    margin = {3, 1};  // Room for the skew that stays.
  }

  const RigidMotion turn = RigidMotion::from_degrees(result.angle);
  Extent extent = rotated_edges_extent(edges, other_side, turn);
  if (extent.left > extent.right - kMinPagePixels || extent.top > extent.bottom - kMinPagePixels) {
    const double_point_type far = transform_point(turn, {1.0 * width, 1.0 * height});
    extent = {0, 0, far.x, far.y};
    margin = {0, 0};
  }

  // The shift puts the extent's near edge at the margin. With left 10, right 109 and a margin of
  // 0.5, it is -9.5 and the width is 1 + 99 = 100; a snapped angle, with its margin of 3, gives -7
  // and 105.
  result.shift_x = margin.x - extent.left;
  result.shift_y = margin.y - extent.top;
  result.rot_width = rounded_up(2 * margin.x + extent.right - extent.left);
  result.rot_height = rounded_up(2 * margin.y + extent.bottom - extent.top);
  const RigidMotion motion = result.motion();
  return map_corners(upright_tetragon(0, 0, result.rot_width - 1, result.rot_height - 1),
                     [&](double_point_type p) { return inverse_transform_point(motion, p); });
}

tetragon_type determine_use_page_corners(int width, int height, const edges_struct& edges,
                                         const edges_struct* other_side, double angle_snap,
                                         page_result_type& result) {
  const tetragon_type box =
      determine_crop_box(width, height, edges, other_side, angle_snap, result);
  if (result.deskew_type == DeskewType::kShear) {
    const double cosine = result.motion().cosine;
    // The top edge's horizontal run is its length times the cosine, so dividing twice leaves
    // length / cosine: a length of 1000 at cosine 0.8 runs 800 pixels and gives 1250.
    result.rot_width = rounded_up((box.top_right.x - box.top_left.x) / cosine / cosine);
    result.rot_height = rounded_up(box.bottom_left.y - box.top_left.y);
    // Here the shift is a corner's position in the image, and the sign of the angle decides which
    // corner supplies it.
    result.shift_x = result.angle >= 0 ? box.bottom_left.x : box.top_left.x;
    result.shift_y = result.angle >= 0 ? box.top_left.y : box.top_right.y;
  }
  return box;
}

}  // namespace eqpx
