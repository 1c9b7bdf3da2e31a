// Estimates how the camera was tilted, by undoing the tilt until the page is a rectangle.
#pragma once

#include "engine/rectify/page_geometry.h"

namespace eqpx::pagedetect {

// In millimetres, with the sensor's longer side as its width.
struct Camera {
  double sensor_width = 0;
  double sensor_height = 0;
  double focal_length = 0;  // 0 when it is to be estimated too.
};

struct CameraPose {
  double pitch = 0;  // Degrees.
  double roll = 0;
  double focal_length = 0;
};

// Projects from the sensor, whose centre is the origin, onto the plane that the camera looks at.
tetragon_type reproject_tetragon(const CameraPose& pose, const tetragon_type& on_sensor);

// Fills the target tetragon, the aspect and the optimiser's own fields of `rect` for a page in an
// image of the given size.
void estimate_pitch_roll_focal_dist(int width, int height, const tetragon_type& page,
                                    const Camera& camera, rect_param_typeB& rect);

}  // namespace eqpx::pagedetect
