// The tetragon that four straight sides enclose, and the upright rectangle that straightens it.
#pragma once

#include <optional>

#include "numeric/page_mapping.h"
#include "numeric/target_rectangle.h"

namespace numeric {

struct LinearTetragon {
  tetragon_type corners{};
  double_point_type centre{};  // Where the diagonals cross.
};

// Empty when neighbouring sides, or the diagonals, are parallel.
std::optional<LinearTetragon> determine_linear_tetragon(const linear_tetragon_sides_type& sides);

struct StraighteningRequest {
  int width = 0;  // Of the image, in whose middle the rectangle is put.
  int height = 0;
  double aspect = -1;  // As in TargetRequest.
  double max_aspect_diff = 0.25;
  double max_rect_90_error = 0.25;  // A tetragon whose corners are no further off stays as it is.
};

struct StraightenedTetragon {
  double rect_90_error = 0;
  bool straightened = false;

  // The tetragon with its sides, and the way to the target. Unless straightened the target is the
  // tetragon itself, and the homography the identity.
  RectangularizationMap map;
  int width = 0;  // Of the target, rounded.
  int height = 0;
};

// Empty when there is no homography.
std::optional<StraightenedTetragon> determine_tetragon_sides_and_HT(
    const StraighteningRequest& request, const LinearTetragon& tetragon);

}  // namespace numeric
