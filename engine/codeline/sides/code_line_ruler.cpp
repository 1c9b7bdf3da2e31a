/*
 * Builds a straightened frame on the base line of the sure characters and converts between its
 * pixels and inches. Calibration must succeed first, because measuring and placing lines both rely
 * on the frame, the map and the two scales it stores. Measuring carries a line from the image into
 * the straightened frame; placing a line below the base goes the opposite way.
 */
#include "engine/codeline/sides/code_line_ruler.h"

#include <cmath>

#include "engine/rectify/source_mapping.h"
#include "numeric/distance.h"
#include "numeric/side_frame.h"

namespace eqpx::sidesearch {

// Moves the points in place, or leaves them alone if the frame was not straightened. On failure,
// the points before the failing one have already moved.
Status CodeLineRuler::straighten(std::span<Position> points) const {
  if (!tetragon_.straightened) return Status::kOk;
  for (Position& point : points) {
    const std::optional<Position> moved =
        point_coord_after_rectangularization(tetragon_.map, point);
    if (!moved) return Status::kImageProcessing;
    point = *moved;
  }
  return Status::kOk;
}

Status CodeLineRuler::measure_char_height(const code_line_band_type& band, double& height) const {
  const auto is_set = [](Position p) { return p.x > 0 && p.y > 0; };
  if (tetragon_.straightened && std::ranges::all_of(band.first_sure_height, is_set)) {
    height = 0;
    for (PointPair digit : {band.first_sure_height, band.last_sure_height}) {
      EQPX_TRY(straighten(digit));
      // Each digit adds half its height, which gives the mean: 20 and 22 pixels make 21.
      height += length_of(digit[0], digit[1]) / 2;
    }
    return Status::kOk;
  }

  // The band is a pixel higher than its characters on either side.
  height = 0;
  for (Side side : {Side::kLeft, Side::kRight}) {
    PointPair end = side_ends(band.band_tetragon, side);
    // The pixel is trimmed before straightening because it is a pixel of the image, not of the
    // straightened frame.
    end[0].y += 1;
    end[1].y -= 1;
    EQPX_TRY(straighten(end));
    height += (end[1].y - end[0].y) / 2;
  }
  return Status::kOk;
}

Status CodeLineRuler::calibrate(ImageView image, const code_line_band_type& band,
                                const Outline& outline, double max_rect_90_error) {
  sure_chars_ = band.sure_char_points;
  // Two characters at the same x would give the base line no slope and the pitch no length.
  if (band.sure_char_span <= 0 || sure_chars_[0].x == sure_chars_[1].x) return Status::kNotFound;
  image_ = image.format();
  frame_ = outline;
  frame_.bottom = line_through(Side::kBottom, sure_chars_[0], sure_chars_[1]);
  EQPX_TRY(determine_linear_tetragon_and_sides(
      {.width = image_.width, .height = image_.height, .max_rect_90_error = max_rect_90_error},
      frame_, tetragon_));

  double char_height = 0;
  // The base line above needed these points in the image; from here on they are in the
  // straightened frame, as the scales require.
  EQPX_TRY(straighten(sure_chars_));
  EQPX_TRY(measure_char_height(band, char_height));
  length_ = band.sure_char_span * kCodeLinePitchInches;
  // Characters 1000 pixels apart over a length of 5 inches give 200 pixels to the inch.
  inch_across_ = (sure_chars_[1].x - sure_chars_[0].x) / length_;
  inch_down_ = char_height / kCodeLineCharHeightInches;
  // Characters in reversed order make the scale negative and are refused too, so later divisions
  // have a positive divisor.
  return inch_across_ > 0 && inch_down_ > 0 ? Status::kOk : Status::kNotFound;
}

Status CodeLineRuler::measure(Side side, Line line, side_distance_type& entry) const {
  const auto [first, second] = neighbours_of(side);
  // The crossings are taken before straightening, since the frame's lines are in image
  // coordinates.
  PointPair ends = {crossing(side, line, at(frame_, first)),
                    crossing(side, line, at(frame_, second))};
  EQPX_TRY(straighten(ends));
  entry = {line};
  if (is_vertical(side)) {
    const Position character = sure_chars_[is_near(side) ? 0 : 1];
    // The sign makes outward positive on either side: a left line at 100 and a character at 500,
    // with 200 pixels to the inch, are 2 inches apart.
    entry.distance = inward(side) * (character.x - ends[1].x) / inch_across_;
    entry.angle =
        degrees(std::atan2(std::abs(ends[1].x - ends[0].x), std::abs(ends[1].y - ends[0].y)));
  } else {
    const double left_rise = sure_chars_[0].y - ends[0].y;
    const double right_rise = sure_chars_[1].y - ends[1].y;
    // The mean of both ends is the distance, their difference the tilt: rises of 300 and 340 at
    // 160 pixels to the inch give 2 inches.
    entry.distance = inward(side) * (left_rise + right_rise) / 2 / inch_down_;
    entry.angle = degrees(std::atan2(std::abs(left_rise - right_rise), ends[1].x - ends[0].x));
  }
  return Status::kOk;
}

Status CodeLineRuler::line_below(double inches, Line& line) const {
  const RectangularizationMap& map = tetragon_.map;
  PointPair ends = side_ends(map.target, Side::kBottom);
  for (Position& end : ends) {
    // Both ends move equally, so the line is parallel to the base in the straightened frame,
    // though not necessarily in the image, to which the next step maps it back.
    end.y += inches * inch_down_;
    EQPX_TRY(
        map_tetragon_point_to_sides({image_.width, image_.height, map.sides}, map.target, end));
  }
  line = line_through(Side::kBottom, ends[0], ends[1]);
  return Status::kOk;
}

}  // namespace eqpx::sidesearch
