// How far a photographed page is from a rectangle, and the rectangle that it should become.
#pragma once

#include <optional>

#include "numeric/tetragon.h"

namespace numeric {

// The angle at `vertex` in degrees; 0 if an arm has no length.
double angle_bac(double_point_type vertex, double_point_type a, double_point_type b);

// The mean length of the top and bottom sides, and of the left and right sides.
double mean_width(const tetragon_type& t);
double mean_height(const tetragon_type& t);

// Where the diagonals cross; empty if they are parallel.
std::optional<double_point_type> intersection(const tetragon_type& t);

// In degrees, in the corners' stored order; 0 next to a side of no length.
std::array<double, 4> corner_angles(const tetragon_type& t);

// The largest deviation of a corner's angle from 90 degrees. A side of no length counts as 90.
double determine_rect_90_error(const tetragon_type& t);

// Puts each corner `radius` from `centre`, swinging the diagonals apart by twice `angle` degrees,
// then moves the result so that the top-left corner is where it was.
tetragon_type determine_target_rect(const tetragon_type& t, double_point_type centre, double radius,
                                    double angle);

struct TargetRectangle {
  tetragon_type target_tetragon{};
  int target_width = 0;
  int target_height = 0;
  double target_aspect = 0;  // The shorter side over the longer.
  double aspect_diff = 0;    // Between the aspect asked for and the one measured.
};

struct TargetRequest {
  bool deskew = true;             // Upright, instead of turned as the page is.
  double aspect = -1;             // Negative for none.
  double max_aspect_diff = 0.25;  // A page that differs by more keeps its own aspect.
};

// The rectangle of the page's mean width and height, centred on `centre`. `cross` is where the
// page's diagonals cross. `target_aspect` is left as it is when the requested aspect is refused.
void determine_rectangularized_tetragon(const TargetRequest& request, const tetragon_type& page,
                                        double_point_type centre, double_point_type cross,
                                        TargetRectangle& target);

}  // namespace numeric
