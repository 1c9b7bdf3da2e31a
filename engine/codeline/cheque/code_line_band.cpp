/*
 * Carries the end points, the centre line and the band's outlines through a turn of the image.
 * Width and height are those before the turn, and pairs of points are put back in order
 * afterwards, because a turn can reverse them.
 */
#include "engine/codeline/cheque/code_line_band.h"

#include "engine/imaging/geometry/side_transforms.h"

namespace eqpx {

void rotate_code_line_result(int width, int height, int angle, check_info_type& info,
                             code_line_band_type& band) {
  const auto turn = [&](PointPair& pair, double double_point_type::*order) {
    for (double_point_type& point : pair) point = rotate_point(width, height, angle, point);
    if (pair[0].*order > pair[1].*order) std::swap(pair[0], pair[1]);
  };
  PointPair ends{{{info.start_x, info.start_y}, {info.end_x, info.end_y}}};
  turn(ends, &double_point_type::x);
  info.start_x = ends[0].x, info.start_y = ends[0].y;
  info.end_x = ends[1].x, info.end_y = ends[1].y;
  info.band_tetragon = tetragon_rotate(width, height, angle, info.band_tetragon);
  info.position = EQPX_BAND_UPRIGHT;

  if (angle == 180) {
    // From y' = height - 1 - y and x' = width - 1 - x; the slope stays as it is.
    band.offset = (height - 1) - band.offset - band.slope * (width - 1);
  } else {
    // Needs the old slope, so it must come before the sign change. At 90 degrees, a width of 200
    // and an offset of 30 give 169.
    band.offset = angle == 90 ? (width - 1) - band.offset : band.offset + band.slope * (height - 1);
    band.slope = -band.slope;
  }
  band.band_sides = rotate_tetragon_sides(width, height, angle, band.band_sides);
  band.band_tetragon = tetragon_rotate(width, height, angle, band.band_tetragon);
  turn(band.end_char_points, &double_point_type::x);
  turn(band.sure_char_points, &double_point_type::x);
  turn(band.first_sure_height, &double_point_type::y);
  turn(band.last_sure_height, &double_point_type::y);
}

}  // namespace eqpx
