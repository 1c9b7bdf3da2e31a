#include "numeric/linear_tetragon.h"

#include <cmath>

namespace numeric {

std::optional<LinearTetragon> determine_linear_tetragon(const linear_tetragon_sides_type& sides) {
  const tetragon_type corners = corners_from_side_lines(sides);
  const std::optional<double_point_type> centre = intersection(corners);
  if (!centre || !std::isfinite(centre->x + centre->y)) return std::nullopt;
  return LinearTetragon{corners, *centre};
}

std::optional<StraightenedTetragon> determine_tetragon_sides_and_HT(
    const StraighteningRequest& request, const LinearTetragon& tetragon) {
  constexpr Homography kIdentity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const tetragon_type& corners = tetragon.corners;
  StraightenedTetragon result = {.rect_90_error = determine_rect_90_error(corners),
                                 .map = {.sides = set_linear_boundary_sides(corners),
                                         .page = corners,
                                         .target = corners,
                                         .homography = kIdentity},
                                 .width = round_half_up(mean_width(corners)),
                                 .height = round_half_up(mean_height(corners))};
  if (result.rect_90_error <= request.max_rect_90_error) return result;

  const int middle_x = request.width / 2;
  const int middle_y = request.height / 2;
  TargetRectangle rectangle;
  determine_rectangularized_tetragon(
      {.aspect = request.aspect, .max_aspect_diff = request.max_aspect_diff}, corners,
      {1.0 * middle_x, 1.0 * middle_y}, tetragon.centre, rectangle);
  const auto homography = determine_HT_transform(rectangle.target_tetragon, corners);
  if (!homography) return std::nullopt;
  result.straightened = true;
  result.map.target = rectangle.target_tetragon;
  result.map.homography = *homography;
  result.width = rectangle.target_width;
  result.height = rectangle.target_height;
  return result;
}

}  // namespace numeric
