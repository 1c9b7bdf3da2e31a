/*
 * Draws a detected page outline as four sides with a dot on each corner, either straight between
 * the corners or along the sides' curves. If both outlines are wanted, the fitted one goes first
 * and the crop one over it, so the crop stays visible where they meet.
 */
#include "engine/imaging/geometry/page_overlay.h"

#include "engine/core/drawing.h"

namespace eqpx {
namespace {

constexpr Rgb kFittedColor{0, 255, 255};
constexpr Rgb kCropColorBesideFitted{0, 0, 255};
constexpr Rgb kCropColorAlone{0, 255, 0};
constexpr Rgb kCornerColor{255, 0, 255};

void draw_corners(MutableImageView image, const tetragon_type& t, double rounding, int size) {
  for (const auto corner : kCorners) {
    // A rounding of 0.5 takes a positive coordinate to the nearest pixel: 10.7 becomes 11 for
    // curved sides, but 10 for straight ones, which pass 0.
    const Point centre{truncate((t.*corner).x + rounding), truncate((t.*corner).y + rounding)};
    image_draw_dot(image, centre, size, kCornerColor);
  }
}

void draw_straight(MutableImageView image, const tetragon_type& corners, const Pen& pen) {
  image_draw_tetragon_sides(image, corners, pen);
  draw_corners(image, corners, 0, pen.thickness + 2);
}

void draw_curved(MutableImageView image, const tetragon_sides_type& sides,
                 const tetragon_type& corners, const Pen& pen) {
  for (Side side : kAllSides) {
    const auto [from, to] = side_ends(corners, side);
    // Left and right sides are curves over y, top and bottom over x. The corners limit the stretch
    // that is drawn.
    const auto along = is_vertical(side) ? &double_point_type::y : &double_point_type::x;
    image_draw_parabola(image, axis_of(side), at(sides, side), from.*along, to.*along, pen);
  }
  draw_corners(image, corners, 0.5, pen.thickness + 3);
}

}  // namespace

void image_draw_page_result(MutableImageView image, const page_detect_result_type& result,
                            PageOverlay overlay) {
  // Beside the fitted outline, which is 2 thick, the crop pen is thinner.
  const Pen crop_pen = overlay.show_both ? Pen{kCropColorBesideFitted, 1} : Pen{kCropColorAlone, 2};
  if (!overlay.curved) {
    if (overlay.show_both) draw_straight(image, result.page_corners, {kFittedColor, 2});
    draw_straight(image, result.use_page_corners, crop_pen);
    return;
  }
  if (overlay.show_both) {
    draw_curved(image, result.sides, result.tetragon_lms, {kFittedColor, 2, true});
  }
  tetragon_sides_type crop_sides;
  for (Side side : kAllSides) at(crop_sides, side) = crop_curve(at(result.sides, side));
  draw_curved(image, crop_sides, result.tetragon_crop, crop_pen);
}

}  // namespace eqpx
