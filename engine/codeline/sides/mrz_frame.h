// The frame in which a machine-readable zone is an upright rectangle of its printed proportions, so
// that the document around it can be measured in inches.
#pragma once

#include <optional>
#include <span>

#include "engine/codeline/mrz/mrz_char.h"
#include "engine/codeline/sides/side_lines.h"

namespace eqpx::sidesearch {

// The line through the centres of a line's characters; empty if they make none.
std::optional<Line> fit_text_line(std::span<const mrz_char_type> chars);

// The band is that between the centres of the zone's last two lines.
struct MrzFrame {
  // In the image.
  Line upper{};
  Line lower{};
  tetragon_type band{};
  int box_height = 0;  // Of the lower line's characters.

  // In the rectified frame.
  tetragon_type rectified_band{};
  double inch_across = 0;  // From the pitch of the characters.
  double inch_down = 0;    // From their height.
  double char_height = 0;

  Homography to_rectified{};
  Homography to_image{};

  // Not finite for a point on the horizon.
  Position rectify(Position point) const;
  tetragon_type in_image(const tetragon_type& rectified) const;

  // The rectified column in which a left or right side meets the lower line.
  double column_of(Line side) const { return rectify(intersect_lines(side, lower)).x; }
};

// `lines` are two or three of one length, and `lower` is the fit of the last. kImageProcessing when
// the band has no extent.
Status build_mrz_frame(std::span<const MrzChars> lines, Line lower, double line_spacing_inches,
                       MrzFrame& frame);

}  // namespace eqpx::sidesearch
