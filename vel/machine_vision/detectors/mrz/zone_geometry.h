// Where a machine-readable zone lies in a frame, and what that says of the page around it.
#pragma once

#include "vel/machine_vision/detectors/mrz/engine_zone.h"
#include "vel/machine_vision/detectors/mrz/text_lines.h"

namespace tavex::vel::machine_vision {

struct ZoneGeometry {
  MrzDocumentTop top = MrzDocumentTop::kUnknown;
  std::vector<LineEnds> lines;  // In the straight image, from the top down.
  size_t longestLine = 0;       // Characters.

  // In the frame.
  std::vector<std::vector<cv::Point2d>> lineCorners;
  cv::Rect region;  // The lines, with a margin across them.
};

// A line with this many characters is a passport's.
inline constexpr size_t kWholeLineChars = 40;

// Of character boxes in a copy of the frame that is reduced by `scale`. The region's margin is
// `marginInHeights` times the tallest box.
ZoneGeometry geometryOfBoxes(const std::vector<TextLine>& lines, MrzDocumentTop top, double scale,
                             float marginInHeights, cv::Size frame);

// Of the engine's reading, whose top must be known. The region grows by `margin` pixels either way.
ZoneGeometry geometryOfReading(const EngineZone& zone, cv::Point2d margin, cv::Size frame);

// Evens out exactly two lines: the first is lengthened from `characters` to a passport's 44, and
// then a line that is clearly shorter than the reference line gets that one's extent.
void trimStartAndEnd(size_t characters, std::vector<LineEnds>& lines, size_t referenceLine);

// The corners of a passport's data page around two lines, all in the straight image.
std::vector<cv::Point2f> getPassportProjectedCorners(const LineEnds& upper, const LineEnds& lower,
                                                     MrzDocumentTop top, int dpi,
                                                     float characterInches);

}  // namespace tavex::vel::machine_vision
