// Measures lines around a code line in inches, with its print as the ruler: the height of its
// characters upward and downward, their pitch to the left and right.
#pragma once

#include "engine/codeline/cheque/code_line_band.h"
#include "engine/codeline/sides/side_lines.h"

namespace eqpx::sidesearch {

struct side_distance_type {
  Line line{};
  double angle = 0;  // Degrees away from running along the code line, or across it.
  // Inches outward: from the base line, or from the first or last sure character.
  double distance = 0;
  bool accepted = false;
};

class CodeLineRuler {
 public:
  // Measures in the frame that makes a rectangle of the base line and the left, top and right sides
  // of `outline`. kNotFound when the code line has no height or no pitch.
  Status calibrate(ImageView image, const code_line_band_type& band, const Outline& outline,
                   double max_rect_90_error);

  // From the first sure character to the last, in inches.
  double length() const { return length_; }

  Status measure(Side side, Line line, side_distance_type& entry) const;

  // The line that lies so far below the base line, or above it when negative.
  Status line_below(double inches, Line& line) const;

 private:
  Status straighten(std::span<Position> points) const;
  Status measure_char_height(const code_line_band_type& band, double& height) const;

  ImageFormat image_;
  Outline frame_{};
  StraightenedTetragon tetragon_;

  // In the straightened frame.
  PointPair sure_chars_{};
  double inch_across_ = 0;
  double inch_down_ = 0;
  double length_ = 0;
};

}  // namespace eqpx::sidesearch
