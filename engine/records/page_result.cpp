/*
 * Carries page outlines through the deskew transform and rebuilds a page result around its own
 * tetragon. A deskew moves each corner by the rigid motion of the parameters or, under kShear, by
 * two shears in a row. Either way the corners are renamed afterwards, because a motion can change
 * which one is the top left.
 */
#include "engine/records/page_result.h"

namespace eqpx {
namespace {

tetragon_type sheared(const deskew_params_type& params, const tetragon_type& t) {
  const RigidMotion motion = params.motion();
  const double slope = motion.sine / motion.cosine;
  const double width = params.rot_width;
  return map_corners(t, [&](double_point_type p) -> double_point_type {
    // For a positive angle the bottom right corner lands at x = width, otherwise the top right one
    // does. The vertical shear uses the x that the horizontal shear has just produced, so the two
    // cannot be swapped.
    if (params.angle > 0) {
      const double x = p.x - t.bottom_right.x + width - slope * (t.bottom_right.y - p.y);
      return {x, p.y - t.top_left.y - slope * x};
    }
    const double x = p.x - t.top_right.x + width + slope * (p.y - t.top_right.y);
    return {x, p.y - t.top_right.y + slope * (width - x)};
  });
}

}  // namespace

tetragon_type page_result_accept_tetragon(page_result_type& result) {
  constexpr int kSure = 100;
  // Copied first, since the reset below clears the tetragon too.
  const tetragon_type page = result.tetragon;
  result = {};
  result.found = true;
  result.shift_x = page.top_left.x;
  result.shift_y = page.top_left.y;
  // Corners are inclusive pixels: left 0 and right 99 give a width of 100.
  result.rot_width = truncate(page.top_right.x - page.top_left.x) + 1;
  result.rot_height = truncate(page.bottom_left.y - page.top_left.y) + 1;
  result.confidence = result.page_confidence = result.alt_confidence = kSure;
  result.crop_confidence = kSure;
  result.side_crop_confidence = {kSure, kSure, kSure, kSure};
  result.max_index = -1;
  result.deskew_type = DeskewType::kInterpolated;
  result.tetragon = page;
  return page;
}

tetragon_type tetragon_rotate_by_angle(const deskew_params_type& params, const tetragon_type& t) {
  if (params.deskew_type == DeskewType::kShear) return relabel_upright(t);
  const RigidMotion motion = params.motion();
  return relabel_upright(
      map_corners(t, [&](double_point_type p) { return transform_point(motion, p); }));
}

tetragon_type tetragon_transform_by_angle(const deskew_params_type& params,
                                          const tetragon_type& t) {
  if (params.deskew_type == DeskewType::kShear) return relabel_upright(sheared(params, t));
  return tetragon_rotate_by_angle(params, t);
}

void offset_page_detect_result(page_detect_result_type& result, double dx, double dy) {
  for (tetragon_type* t : {&result.page_corners, &result.use_page_corners,
                           &result.tetragon_lms_current, &result.roi}) {
    tetragon_translate(*t, dx, dy);
  }
}

}  // namespace eqpx
