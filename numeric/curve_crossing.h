// Where a straight side of a page meets a curved one.
#pragma once

#include <optional>

#include "numeric/tetragon.h"

namespace numeric {

// `line` is a left or right side, whose `a` is ignored, and `curve` a top or bottom side with an
// `a` other than 0. Of two crossings the one inside the width x height image is taken, or else the
// one nearer to `guess`. Empty if they do not meet.
std::optional<double_point_type> cross_line_and_curve(int width, int height,
                                                      const tetragon_side_type& line,
                                                      const tetragon_side_type& curve,
                                                      double_point_type guess);

}  // namespace numeric
