/*
 * Carries points from a processed page image back into the input image. A transform is filled once
 * from the page's corners, sides and image sizes. Each point then has its quarter turns undone,
 * goes through the homography to the page with straight sides and, if the page is curved, moves to
 * the same place between the curved sides. The offsets come last. Points are changed in place step
 * by step, so a failed status can leave a half-mapped point behind.
 */
#include "engine/rectify/source_mapping.h"

#include "engine/core/side_intersection.h"

namespace eqpx {
namespace {

// The turn completes a full circle: orientation 1 asks for 270 degrees and 3 for 90. The point is
// taken in the processed image's coordinates.
double_point_type turned_back(const org_transform_type& transform, double_point_type point) {
  return rotate_point(transform.processed_width, transform.processed_height,
                      (4 - transform.orientation) * 90, point);
}

}  // namespace

Status map_target_point_curvature(const CurvedPage& page, PagePosition place,
                                  double_point_type start, double_point_type& point) {
  const tetragon_sides_type& sides = page.sides;
  // Blending left with right by u and top with bottom by v gives two curves, and the point sought
  // is where they cross.
  const Status status =
      intersect_sides(page.width, page.height, blend_sides(sides.left, sides.right, place.u),
                      blend_sides(sides.top, sides.bottom, place.v), start, point);
  if (failed(status)) point = {0, 0};
  return status;
}

Status map_tetragon_point_to_sides(const CurvedPage& page, const tetragon_type& tetragon,
                                   double_point_type& point) {
  const std::optional<PagePosition> place = map_target_rect_coordinates(tetragon, point);
  if (!place) return Status::kNoIntersection;
  return map_target_point_curvature(page, *place, centre_of(tetragon), point);
}

Status map_point_to_rectangularized(const SourceMap& map, double_point_type& point) {
  if (!map.projective) return Status::kOk;
  const auto straight = Get2DCoordinates(map.homography, point.x, point.y);
  if (!straight) return Status::kImageProcessing;
  point = *straight;
  if (!map.curved) return Status::kOk;
  const std::optional<PagePosition> place = side_position(map.linear_sides, point);
  if (!place) return Status::kImageProcessing;
  return map_target_point_curvature(map.page, *place, *straight, point);
}

Status determine_org_coordinate_transform(const page_detect_result_type& result,
                                          bool honour_curvature, const ImageFormat& processed,
                                          const ImageFormat& input, int orientation,
                                          org_transform_type& transform) {
  transform.valid = true;
  // The corner mapping below reads these fields through turned_back, so they must be set first.
  // The mask makes 5 quarter turns count as 1.
  transform.orientation = orientation & 3;
  transform.processed_width = processed.width;
  transform.processed_height = processed.height;

  // The corners of this tetragon keep their names when the page is turned.
  const tetragon_type page = map_corners(
      result.tetragon_lms_current, [&](double_point_type p) { return turned_back(transform, p); });
  // The homography expects points already turned back, so the turn must come first here and in
  // map_point_to_original_image alike.
  const std::optional<Homography> homography = determine_HT_transform(result.tetragon_lms, page);
  if (!homography) return Status::kImageProcessing;
  transform.source = {.projective = true,
                      .curved = honour_curvature && result.rect_dev_corrected,
                      .homography = *homography,
                      .linear_sides = set_linear_boundary_sides(result.tetragon_lms),
                      .page = {input.width, input.height, result.sides}};
  return Status::kOk;
}

Status map_point_to_original_image(const org_transform_type& transform, double_point_type& point) {
  if (!transform.valid) return Status::kOk;
  point = turned_back(transform, point);
  EQPX_TRY(map_point_to_rectangularized(transform.source, point));
  point = {point.x + transform.offset_x, point.y + transform.offset_y};
  return Status::kOk;
}

int rotate_direction_code(const org_transform_type& transform, int direction) {
  if (!transform.valid || transform.orientation == 0) return direction;
  if (direction < 1 || direction > 4) direction = 4;
  // Counts from 0 for the wrap, then from 1 again: at orientation 1, up gives (3 + 1) % 4 + 1 = 1,
  // right.
  return (direction - 1 + transform.orientation) % 4 + 1;
}

}  // namespace eqpx
