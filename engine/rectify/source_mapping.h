// Finds where a point of the rectangularised page lay in the photograph.
// kImageProcessing means a point at infinity, kNoIntersection curves that do not meet.
#pragma once

#include "engine/records/page_result.h"
#include "numeric/page_mapping.h"

namespace eqpx {

// The curved sides of a page in an image of the given size.
struct CurvedPage {
  int width = 0;
  int height = 0;
  tetragon_sides_type sides{};
};

// The point at `place` between the sides, searched from `start`; (0, 0) if there is none.
Status map_target_point_curvature(const CurvedPage& page, PagePosition place,
                                  double_point_type start, double_point_type& point);

// Moves `point` from its place in `tetragon` to the same place between the sides.
Status map_tetragon_point_to_sides(const CurvedPage& page, const tetragon_type& tetragon,
                                   double_point_type& point);

struct SourceMap {
  bool projective = false;  // Without it points stay where they are.
  bool curved = false;
  Homography homography{};             // From the target to the page with straight sides.
  tetragon_sides_type linear_sides{};  // Those straight sides.
  CurvedPage page;
};

// Moves `point` from the target into the photograph.
Status map_point_to_rectangularized(const SourceMap& map, double_point_type& point);

// Leads from a side's processed image back to its input image. A new record changes nothing.
struct org_transform_type {
  bool valid = false;
  int orientation = 0;  // Anticlockwise quarter turns that auto-orientation made.
  int processed_width = 0;
  int processed_height = 0;
  SourceMap source;
  int offset_x = 0;  // Added last.
  int offset_y = 0;
};

// Fills all but the offsets. `honour_curvature` counts only for a page that was rectangularised.
Status determine_org_coordinate_transform(const page_detect_result_type& result,
                                          bool honour_curvature, const ImageFormat& processed,
                                          const ImageFormat& input, int orientation,
                                          org_transform_type& transform);

Status map_point_to_original_image(const org_transform_type& transform, double_point_type& point);

// Turns a reading direction (1 right, 2 down, 3 left, 4 up; any other counts as up) back by the
// transform's orientation.
int rotate_direction_code(const org_transform_type& transform, int direction);

}  // namespace eqpx
