// The filler character "<" of machine-readable zones as templates, and the turn that levels one
// character box before it is compared with them. The main library's MRZ documents and the
// detection library's MRZ detector both match fillers with these.
#pragma once

#include <array>

#include <opencv2/core/mat.hpp>

namespace tavex::vel::machine_vision {

inline constexpr int kFillerWidth = 16;
inline constexpr int kFillerHeight = 21;

// A bold and a light print of "<", 255 on ink and 0 elsewhere; mirrored, they are ">".
const std::array<cv::Mat1b, 2>& fillerTemplates(bool mirrored);

// The character turned anticlockwise by `degrees` about its centre, into the upright box that
// bounds it turned, 0 outside. The turned box is centred in it to the half pixel, or with
// `wholePixelCentre` to the whole pixel below.
cv::Mat levelCharacter(const cv::Mat& character, double degrees, bool wholePixelCentre);

}  // namespace tavex::vel::machine_vision
