// What reading a code line tells the search for the cheque's sides, and how it follows a turn of
// the image. Coordinates are pixels of the image.
#pragma once

#include <array>

#include "engine/core/eqpx_band_types.h"

namespace eqpx {

// The print of a code line.
inline constexpr double kCodeLineCharHeightInches = 0.117;
inline constexpr double kCodeLinePitchInches = 0.125;

using PointPair = std::array<double_point_type, 2>;

struct code_line_band_type {
  int char_count = 0;  // 0 unless characters were read and mapped into the image.
  // Through the characters' centres: y over x for a horizontal line, x over y for a vertical one.
  double slope = 0;
  double offset = 0;
  double char_height = 0;
  tetragon_sides_type band_sides{};
  tetragon_type band_tetragon{};

  // The bottom-right corners, as read, of the first and last character, and of the first and last
  // that were read with confidence, which are `sure_char_span` positions apart.
  PointPair end_char_points{};
  PointPair sure_char_points{};
  int sure_char_span = 0;

  // The top and the bottom of the first and last sure digit, at the digits' mean height. Zero when
  // there is no such digit.
  PointPair first_sure_height{};
  PointPair last_sure_height{};
};

// Follows the anticlockwise turn, by 90, 180 or 270 degrees, that sets the code line of a
// width x height image upright. Pairs of points then run from left to right, or from top to bottom.
void rotate_code_line_result(int width, int height, int angle, check_info_type& info,
                             code_line_band_type& band);

}  // namespace eqpx
