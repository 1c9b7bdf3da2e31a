// The interior angles of four corners (top-left, top-right, bottom-right, bottom-left), in
// degrees, for the right-angle checks of a quadrilateral and of its search.
#pragma once

#include <array>
#include <vector>

#include <opencv2/core/types.hpp>

namespace tavex::vel::xqpx::detection::detail {

// Where the unit vectors along the sides are rounded: the quadrilateral's own check divides in
// single precision, the search's check in double and rounds the quotient.
enum class AngleRounding { kUnitInFloat, kUnitInDouble };

std::array<double, 4> interiorAngles(const std::vector<cv::Point2f>& corners,
                                     AngleRounding rounding);

}  // namespace tavex::vel::xqpx::detection::detail
