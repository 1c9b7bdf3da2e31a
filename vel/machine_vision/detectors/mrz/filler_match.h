// Tells which way up a machine-readable zone lies from the way its filler characters "<" point.
#pragma once

#include "vel/machine_vision/detectors/mrz/straight_view.h"
#include "vel/machine_vision/detectors/mrz/text_lines.h"

namespace tavex::vel::machine_vision {

// `zone` was found in `binary`. Unknown without lines, or when one has a single character.
MrzDocumentTop orientationMatch(const cv::Mat& binary, const TextLines& zone);

}  // namespace tavex::vel::machine_vision
