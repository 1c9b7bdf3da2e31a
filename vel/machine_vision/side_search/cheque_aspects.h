// Narrows the aspects that a cheque may have down to those that agree with its known size.
#pragma once

#include <array>
#include <opencv2/core.hpp>

namespace tavex::vel::machine_vision {

// Heights over widths for 7.25 x 3, 8.25 x 3, 8.5 x 2.75, 8.5 x 3.5, 8.5 x 3.666, 8.5 x 4 and
// 6 x 2.75 inches.
using ChequeAspects = std::array<double, 7>;

inline constexpr double kRemovedAspect = -999999.9;

// A width or height of 0 or less is not known. A complete size that is not a standard one takes the
// place of the first, and is copied to `first_size`.
void remove_bad_aspects(cv::Size2d known, ChequeAspects& aspects, cv::Size2d& first_size);

}  // namespace tavex::vel::machine_vision
