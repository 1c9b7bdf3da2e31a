// Chooses, among the candidates of a side, the line along which to crop a little beyond it.
#pragma once

#include <optional>

#include "vel/machine_vision/geometry/rectangularization.h"
#include "vel/machine_vision/side_search/side_search.h"

namespace tavex::vel::machine_vision {

struct CropLineSearch {
  Side side = Side::kBottom;
  linear_tetragon_sides_type lines{};  // Only the two at which `side` ends are read.
  double max_distance = 0;             // From each of the side's corners in the target.
  double limit = 0;                    // An offset inside this one is no crop line.
  // The corners from which the candidates' ends are measured, in the straightened document; the
  // document's target when there are none.
  std::optional<tetragon_type> reference;
};

// Sets `line` to the candidate that comes nearest to the reference corners, yet more than a pixel
// from them, if there is one. The candidates that are farther, or inside the limit, lose their
// strength. False when a candidate's end has no place in the straightened document.
[[nodiscard]] bool determine_crop_line(const CropLineSearch& search,
                                       const StraightenedTetragon& document,
                                       check_side_type& candidates, linear_side_type& line);

}  // namespace tavex::vel::machine_vision
