// Paints side lines into an edge image.
#pragma once

#include <opencv2/core.hpp>

#include "vel/machine_vision/geometry/tetragon_geometry.h"

namespace tavex::vel::machine_vision {

struct LinePen {
  int half_width = 0;
  uint8_t value = 0;
  bool dotted = false;  // Continues the line with every fourth pixel to the image's edges.
};

// Draws y over x (kHorizontal) or x over y for the positions [from, to), clipped to an 8-bit image
// of one channel.
void draw_line(cv::Mat& image, Axis axis, linear_side_type line, double from, double to,
               const LinePen& pen);

}  // namespace tavex::vel::machine_vision
